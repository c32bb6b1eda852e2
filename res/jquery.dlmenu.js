/*
 * dlmenu: a responsive multi-level drop-down menu for jQuery 1.11.1 and later.
 *
 * Works on div.dl-menuwrapper > button.dl-trigger + ul.dl-menu with nested
 * ul.dl-submenu lists. The stylesheet draws and animates; this script only moves
 * classes, adds the "back" entries (option backText), keeps focus and ARIA state
 * right, takes the arrow keys, and tells the stylesheet in --dl-room how much of
 * the window is left below the list.
 */
;(function ($, window, document) {
  'use strict';

  // A page may set $.fn.dlmenu.defaults for all its menus.
  var defaults = {
    animationClasses: { classin: 'dl-animate-in', classout: 'dl-animate-out' },
    backText: 'back',
    openAt: 'current'
  };
  var instances = [];
  var counter = 0;

  function modernizr() {
    return window.Modernizr || {};
  }

  // Event name for the end of a CSS animation or transition, after the DOM
  // spelling this browser uses ("WebkitAnimation" ends with "webkitAnimationEnd").
  function endEventName(kind) {
    var prefixed = modernizr().prefixed;
    var name = prefixed ? prefixed(kind) : kind;
    var cap = kind.charAt(0).toUpperCase() + kind.slice(1);
    var prefix = name ? name.slice(0, name.length - kind.length) : '';
    if (prefix === 'Webkit') { return 'webkit' + cap + 'End'; }
    if (prefix === 'O') { return 'o' + cap + 'End'; }
    if (prefix === 'ms') { return 'MS' + cap + 'End'; }
    return kind + 'end';
  }

  function supportsAnimations() {
    var m = modernizr();
    if (typeof m.cssanimations === 'boolean') { return m.cssanimations; }
    var style = document.documentElement.style;
    return 'animationName' in style || 'WebkitAnimationName' in style;
  }

  function reducedMotion() {
    return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
  }

  function toSeconds(list) {
    return $.map(String(list || '0s').split(','), function (t) {
      var v = parseFloat(t) || 0;
      return /ms\s*$/.test(t) ? v / 1000 : v;
    });
  }

  // Longest running time, in milliseconds, of the element's animations or transitions.
  function motionTime(el, kind) {
    var cs = window.getComputedStyle(el);
    var dur = cs.getPropertyValue(kind + '-duration') || cs.getPropertyValue('-webkit-' + kind + '-duration');
    var delay = cs.getPropertyValue(kind + '-delay') || cs.getPropertyValue('-webkit-' + kind + '-delay');
    var d = toSeconds(dur), l = toSeconds(delay), most = 0;
    for (var i = 0; i < d.length; i++) {
      most = Math.max(most, d[i] + (l[i % l.length] || 0));
    }
    return most * 1000;
  }

  // Calls done once, when the element's own animation or transition ends. The
  // timer covers an end event that never comes (nothing to animate, cancelled);
  // it waits well past the end, as a busy browser may start the motion late.
  // Returns a function that finishes at once.
  function afterMotion(el, kind, done) {
    var $el = $(el), name = endEventName(kind), timer = null, over = false;
    var wait = motionTime(el, kind);
    function finish() {
      if (over) { return; }
      over = true;
      clearTimeout(timer);
      $el.off(name, onEnd);
      done();
    }
    function onEnd(e) {
      if (e.target === el) { finish(); }
    }
    if (wait > 0) {
      $el.on(name, onEnd);
      timer = setTimeout(finish, wait + 1000);
    } else {
      finish();
    }
    return finish;
  }

  // Texts come with a no-break space per blank: the last of each run between words may break.
  function breakable(menu) {
    $(menu).find('a').contents().each(function () {
      if (this.nodeType === 3) { this.nodeValue = this.nodeValue.replace(/([^\xa0])(\xa0*)\xa0(?=[^\xa0])/g, '$1$2 '); }
    });
  }

  function DLMenu(el, options) {
    this.el = el;
    this.$el = $(el);
    this.options = $.extend(true, {}, defaults, options);
    this.ns = '.dlmenu' + (++counter);
    this.$trigger = this.$el.children('.dl-trigger');
    this.$menu = this.$el.children('ul.dl-menu');
    this.isOpen = false;
    this.finishLevel = null;
    this.finishToggle = null;
    breakable(this.$menu[0]);
    this._addEntries();
    this._bind();
    this._sync();
    this._room();
    instances.push(this);
  }

  DLMenu.prototype = {
    _addEntries: function () {
      var id = this.el.id || 'dl' + counter, menu = this.$menu[0], subs = menu.querySelectorAll('ul.dl-submenu');
      var here = location.href.split('#')[0], back = $('<li class="dl-back"><a href="#">')[0];
      var parent = $('<li class="dl-parentlink">')[0];
      back.firstChild.textContent = this.options.backText;
      menu.id = menu.id || id + '-0';
      this.$trigger.attr('aria-controls', menu.id);
      for (var i = 0; i < subs.length; i++) {
        var sub = subs[i], link = sub.parentNode.querySelector(':scope > a'), href = link && link.getAttribute('href');
        // A parent with an address of its own gets an entry for it in its level.
        if (href && href !== '#') { sub.insertBefore(parent.cloneNode(), sub.firstChild).appendChild(link.cloneNode(true)); }
        sub.id = sub.id || id + '-' + (i + 1);
        sub.setAttribute('aria-label', link ? link.textContent : '');
        if (link) { link.setAttribute('aria-controls', sub.id); link.setAttribute('aria-expanded', 'false'); }
        sub.insertBefore(back.cloneNode(true), sub.firstChild);
      }
      // Links that lead somewhere, not those that open a level.
      this.$menu.find('a:only-child').each(function () {
        if (!/^#/.test(this.getAttribute('href') || '#') && this.href.split('#')[0] === here) {
          $(this).attr('aria-current', 'page');
        }
      });
    },

    _bind: function () {
      var self = this, ns = this.ns;

      this.$trigger.on('click' + ns, function (e) {
        e.preventDefault();
        if (self.isOpen) { self.close(); } else { self.open(); }
      });

      // Bound on the menu list, not the wrapper: the copy that stands in
      // the wrapper during a level change does not react.
      this.$menu.on('click' + ns, function (e) {
        var $li = $(e.target).closest('li', self.$menu[0]);
        if (!$li.length) { return; }
        if ($li.hasClass('dl-back')) {
          e.preventDefault();
          self._back($li);
          return;
        }
        var $a = $(e.target).closest('a', $li[0]);
        if (!$a.length) { return; }
        if ($li.children('ul.dl-submenu').length) {
          e.preventDefault();
          self._forward($li);
        } else {
          self.close();
        }
      });

      $(document).on('click' + ns, function (e) {
        // A target already taken out of the page cannot be placed.
        if (self.isOpen && !self._inside(e.target) && document.contains(e.target)) {
          self.close();
        }
      });

      // The keys of a disclosure menu, the sideways ones turned on a page
      // written right to left.
      this.$el.on('keydown' + ns, function (e) {
        var k = e.key, rtl = self.$el.css('direction') === 'rtl';
        var step = { ArrowDown: 1, ArrowUp: -1, Home: -1e4, End: 1e4 }[k];
        if (!self.isOpen || !(step || /^(Esc|Escape|ArrowLeft|ArrowRight)$/.test(k))) { return; }
        if (self.finishLevel) { self.finishLevel(); }
        var $a = links(self.synced.current), i = $a.index(document.activeElement);
        var $li = $(document.activeElement).parent(), $open = self.$menu.find('li.dl-subviewopen');
        if (k === 'Escape' || k === 'Esc' || k === (rtl ? 'ArrowRight' : 'ArrowLeft')) {
          if ($open.length) {
            self._back($open.last().children('ul').children('li.dl-back'));
          } else {
            self.close();
            self.$trigger.trigger('focus');
          }
        } else if (k === (rtl ? 'ArrowLeft' : 'ArrowRight') && i >= 0 && $li.children('ul').length) {
          self._forward($li);
        } else if (step && (i >= 0 || k !== 'ArrowUp')) {
          $a.eq(Math.max(0, Math.min(i + step, $a.length - 1))).trigger('focus');
        } else {
          return;
        }
        e.preventDefault();
      });

      $(window).on('resize' + ns, function () {
        if (!self.isOpen) { self._room(); }
      });

      // Only a move to a known element outside counts: a link that is
      // hidden during a level change loses focus to nowhere.
      this.$el.on('focusout' + ns, function (e) {
        var to = e.relatedTarget || (e.originalEvent && e.originalEvent.relatedTarget);
        if (self.isOpen && to && !self._inside(to)) { self.close(); }
      });
    },

    // The stylesheet keeps the list within the window below where it stands
    // closed, so that neither the closed nor the open list lengthens the page.
    _room: function () {
      var top = this.$menu[0].getBoundingClientRect().top;
      this.el.style.setProperty('--dl-room', Math.max(window.innerHeight - top, 0) + 'px');
    },

    _inside: function (node) {
      return node === this.el || $.contains(this.el, node);
    },

    open: function () {
      if (this.isOpen) { return; }
      var self = this;
      $.each(instances, function (i, other) {
        if (other !== self) { other.close(); }
      });
      this._stopToggle();
      this._room();
      this.isOpen = true;
      this.$trigger.addClass('dl-active');
      this.$menu.addClass('dl-menuopen');
      if (this.options.openAt !== 'top') { this._showCurrent(); }
      this._sync();
      this._toggle(function () {});
    },

    close: function () {
      if (!this.isOpen) { return; }
      var self = this;
      this.isOpen = false;
      if (this.finishLevel) { this.finishLevel(); }
      this._stopToggle();
      this.$trigger.removeClass('dl-active');
      this.$menu.removeClass('dl-menuopen');
      this._sync();
      this._toggle(function () {
        self.$menu.removeClass('dl-subview').find('li').removeClass('dl-subview dl-subviewopen');
        self._sync();
      });
    },

    // Opens at this page's entry as if gone down to it; back leads up.
    _showCurrent: function () {
      var $li = this.$menu.find('[aria-current]').first().parent().parentsUntil(this.$menu, 'li');
      this.$menu.toggleClass('dl-subview', !!$li.length);
      $li.first().addClass('dl-subviewopen');
      $li.slice(1).addClass('dl-subview');
    },

    // The list carries "dl-menu-toggle" for as long as its transition runs.
    _toggle: function (then) {
      var self = this, $menu = this.$menu;
      function done() {
        self.finishToggle = null;
        $menu.removeClass('dl-menu-toggle');
        then();
      }
      if (reducedMotion()) { done(); return; }
      $menu.addClass('dl-menu-toggle');
      this.finishToggle = afterMotion($menu[0], 'transition', done);
    },

    _stopToggle: function () {
      if (this.finishToggle) { this.finishToggle(); }
    },

    // Hiding an entry makes the browser walk every node of its closed branch, however
    // long: the branches of the entries the change hides stand empty from the first
    // frame of the motion until the browser has taken the change in.
    _forward: function ($li) {
      if (this.finishLevel) { this.finishLevel(); } // its branches back in place first
      var $menu = this.$menu, self = this, subs = $li.siblings().children('ul.dl-submenu').get();
      var $sub = $li.children('ul.dl-submenu'), putBack = null, over = false;
      var classes = this.options.animationClasses;
      this._change($sub, classes.classin, classes.classout, function () {
        afterFrame(function () { if (!over) { putBack = takeOut(subs); } });
      }, function () {
        over = true;
        putBack = putBack || takeOut(subs);
        $menu.addClass('dl-subview');
        $li.parents('li.dl-subviewopen').first().removeClass('dl-subviewopen').addClass('dl-subview');
        $li.addClass('dl-subviewopen');
        window.getComputedStyle($li[0]).display;
        putBack();
        self._sync();
        self._focus($sub.children('li.dl-back').children('a'));
      });
    },

    // Going back the list switches levels first, so that it comes back in
    // showing the level it returns to; focus goes at once to the entry left.
    _back: function ($backLi) {
      var $menu = this.$menu, self = this;
      var $sub = $backLi.parent();
      var $item = $sub.parent('li');
      var classes = this.options.animationClasses;
      this._change($sub, classes.classout, classes.classin, function () {
        $item.removeClass('dl-subviewopen');
        var $up = $item.parents('li.dl-subview').first();
        if ($up.length) {
          $up.removeClass('dl-subview').addClass('dl-subviewopen');
        } else {
          $menu.removeClass('dl-subview');
        }
        self._sync();
        self._focus($item.children('a'));
      }, $.noop);
    },

    // A copy of the level animates in the wrapper while the menu list
    // animates; the change completes when the list's animation ends.
    _change: function ($level, copyClass, menuClass, atStart, atEnd) {
      var $menu = this.$menu, self = this;
      if (this.finishLevel) { this.finishLevel(); }
      if (reducedMotion() || !supportsAnimations()) {
        if (atStart) { atStart(); }
        atEnd();
        return;
      }
      var $copy = $level.clone().attr('aria-hidden', 'true');
      $copy.find('a').attr('tabindex', '-1');
      $copy.find('[id]').addBack().removeAttr('id');
      $copy.insertAfter($menu).addClass(copyClass);
      $menu.addClass(menuClass);
      if (atStart) { atStart(); }
      this.finishLevel = afterMotion($menu[0], 'animation', function () {
        self.finishLevel = null;
        $copy.remove();
        $menu.removeClass(menuClass);
        atEnd();
      });
    },

    _focus: function ($a) {
      if (this.isOpen && $a.length) { $a[0].focus(); }
    },

    // Links of a closed menu and of levels not shown are out of the tab
    // order and hidden from assistive technology; after the first call,
    // only what was or is shown changes.
    _sync: function () {
      var $menu = this.$menu, menu = $menu[0], open = this.isOpen, was = this.synced;
      var current = $menu.find('li.dl-subviewopen').last().children('ul.dl-submenu')[0] || menu;
      var shown = $(current).parentsUntil($menu).addBack().filter('ul.dl-submenu').get();
      this.$trigger.attr('aria-expanded', open ? 'true' : 'false');
      if (open) { $menu.removeAttr('aria-hidden'); } else { $menu.attr('aria-hidden', 'true'); }
      $.each(was ? was.shown.concat(shown) : menu.querySelectorAll('ul.dl-submenu'), function () {
        var on = $.inArray(this, shown) >= 0, prev = this.previousElementSibling;
        this[on ? 'removeAttribute' : 'setAttribute']('aria-hidden', 'true');
        if (prev) { prev.setAttribute('aria-expanded', String(on)); }
      });
      $.each(was ? was.open ? links(was.current) : [] : $menu.find('a'), function () { this.setAttribute('tabindex', '-1'); });
      if (open) { links(current).removeAttr('tabindex'); }
      this.synced = { open: open, current: current, shown: shown };
    }
  };

  function links(level) { return $(level).children().children('a'); }

  // Puts an empty copy of each element in its place; the function returned puts the
  // elements back. The copies keep what selectors and references see of them.
  function takeOut(els) {
    var stand = $.map(els, function (el) {
      var copy = el.cloneNode(false);
      el.parentNode.replaceChild(copy, el);
      return copy;
    });
    return function () {
      $.each(stand, function (i, copy) { copy.parentNode.replaceChild(els[i], copy); });
    };
  }

  // After the next frame has been drawn.
  function afterFrame(fn) {
    (window.requestAnimationFrame || setTimeout)(function () { setTimeout(fn, 0); });
  }

  $.fn.dlmenu = function (options) {
    return this.each(function () {
      var menu = $.data(this, 'dlmenu');
      if (menu) {
        $.extend(true, menu.options, options);
      } else {
        $.data(this, 'dlmenu', new DLMenu(this, options));
      }
    });
  };
  $.fn.dlmenu.defaults = defaults;
})(jQuery, window, document);
