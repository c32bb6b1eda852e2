/*
 * Feature detection for the Tierdrop menu.
 *
 * On load it swaps "no-js" for "js" on the root element and adds one class per
 * test ("cssanimations" or "no-cssanimations", and so on). window.Modernizr holds
 * the results and prefixed(), which gives the DOM spelling of a CSS property
 * that this browser supports ("animation" or "WebkitAnimation") or false.
 */
;(function (window, document) {
  'use strict';

  var docElement = document.documentElement;
  var probe = document.createElement('modernizr').style;
  var domPrefixes = ['Webkit', 'Moz', 'O', 'ms'];
  var Modernizr = window.Modernizr || {};

  // Accepts "animation", "animationName" or "animation-name".
  function camelCase(name) {
    return String(name).replace(/-([a-z])/g, function (m, c) {
      return c.toUpperCase();
    });
  }

  function prefixed(property) {
    var name = camelCase(property), upper = name.charAt(0).toUpperCase() + name.slice(1);
    var candidates = [name].concat(domPrefixes.map(function (p) { return p + upper; }));
    for (var j = 0; j < candidates.length; j++) {
      if (probe[candidates[j]] !== undefined) { return candidates[j]; }
    }
    return false;
  }

  function touchSupported() {
    return 'ontouchstart' in window || !!(window.DocumentTouch && document instanceof window.DocumentTouch);
  }

  var tests = {
    cssanimations: function () { return !!prefixed('animationName'); },
    csstransitions: function () { return !!prefixed('transition'); },
    touch: touchSupported
  };

  var classes = Object.keys(tests).map(function (feature) {
    Modernizr[feature] = !!tests[feature]();
    return (Modernizr[feature] ? '' : 'no-') + feature;
  });

  Modernizr.prefixed = prefixed;

  // Loading twice must not repeat a class; SVG roots need the attribute form.
  var ours = ['no-js', 'js'].concat(classes, classes.map(function (c) {
    return c.indexOf('no-') === 0 ? c.slice(3) : 'no-' + c;
  }));
  var kept = (docElement.getAttribute('class') || '').split(/\s+/).filter(function (c) {
    return c && ours.indexOf(c) < 0;
  });
  docElement.setAttribute('class', kept.concat('js', classes).join(' '));

  window.Modernizr = Modernizr;
})(window, document);
