/*
 * Builds the stylesheet text of a level-change effect and appends it to a string the caller is
 * composing. An effect's text is its stored keyframe lines followed by four rules that start them,
 * generated from shared selectors and animation names plus a small table of timings. All five
 * texts are assembled on the first request and kept for the life of the process, so later calls
 * only copy one. The effects define the same keyframe names under the same selectors, so if two
 * blocks land in one page the later one wins.
 */
#include "Effects.h"

namespace {

// Every line of each block, without its CR LF; some lines keep a trailing blank or miss one.
// "Effect 1": the menu list sinks and turns away; the sub-level slides in from the right.
const WCHAR* const kEffect0[] = {
    u"@-webkit-keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-500px) rotateY(0deg); opacity: 0; }",
    u"   20% { -webkit-transform: translateZ(-250px) rotateY(30deg); opacity: 0.5; }",
    u"   100% { -webkit-transform: translateZ(0px) rotateY(0deg); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg);  }",
    u"   75% { -webkit-transform: translateZ(-372.5px) rotateY(15deg); opacity: .5; }",
    u"   100% { -webkit-transform: translateZ(-500px) rotateY(0deg); opacity: 0; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(50%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateX(0%); opacity: 1; }",
    u"   100% { -webkit-transform: translateX(50%); opacity: 0; }",
    u"}",
    u"@keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-500px) rotateY(0deg); transform: translateZ(-500px) rotateY(0deg); opacity: 0; }",
    u"   20% { -webkit-transform: translateZ(-250px) rotateY(30deg); transform: translateZ(-250px) rotateY(30deg); opacity: 0.5; }",
    u"   100% { -webkit-transform: translateZ(0px) rotateY(0deg); transform: translateZ(0px) rotateY(0deg); opacity: 1; }",
    u"}",
    u"@keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   50% { -webkit-transform: translateZ(-250px) rotateY(30deg); transform: translateZ(-250px) rotateY(30deg); }",
    u"   75% { -webkit-transform: translateZ(-372.5px) rotateY(15deg); transform: translateZ(-372.5px) rotateY(15deg); opacity: .5; }",
    u"   100% { -webkit-transform: translateZ(-500px) rotateY(0deg); transform: translateZ(-500px) rotateY(0deg); opacity: 0; }",
    u"}",
    u"@keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(50%); transform: translateX(50%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateX(0%); transform: translateX(0%); opacity: 1; }",
    u"   100% { -webkit-transform: translateX(50%); transform: translateX(50%); opacity: 0; }",
    u"}",
};

// "Effect 2": the menu list slides out to the left; the sub-level slides in from the right.
const WCHAR* const kEffect1[] = {
    u"@-webkit-keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(-100%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateX(-100%); opacity: 0; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(100%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateX(0%); opacity: 1; }",
    u"   100% { -webkit-transform: translateX(100%); opacity: 0; }",
    u"}",
    u"@keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(-100%); transform: translateX(-100%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateX(-100%); transform: translateX(-100%); opacity: 0; }",
    u"}",
    u"@keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateX(100%); transform: translateX(100%); opacity: 0; }",
    u"   100% { -webkit-transform: translateX(0px); transform: translateX(0px); opacity: 1; }",
    u"}",
    u"@keyframes SubMenuAnimOut",
    u"{ ",
    u"   0% { -webkit-transform: translateX(0%); transform: translateX(0%); opacity: 1; }",
    u"   100% { -webkit-transform: translateX(100%); transform: translateX(100%); opacity: 0; }",
    u"}",
};

// "Effect 3": the menu list comes toward the viewer; the sub-level comes from behind.
const WCHAR* const kEffect2[] = {
    u"@-webkit-keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateZ(300px); opacity: 0; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(-300px); opacity: 0; }",
    u"}",
    u"@keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(300px); transform: translateZ(300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateZ(300px); transform: translateZ(300px); opacity: 0; }",
    u"}",
    u"@keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-300px); transform: translateZ(-300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1;}",
    u"}",
    u"@keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(-300px); transform: translateZ(-300px); opacity: 0; }",
    u"}",
};

// "Effect 4": the menu list moves back; the sub-level comes from the front.
const WCHAR* const kEffect3[] = {
    u"@-webkit-keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateZ(-300px); opacity: 0; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0px); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(300px); opacity: 0; }",
    u"}",
    u"@keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-300px); transform: translateZ(-300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateZ(-300px); transform: translateZ(-300px); opacity: 0; }",
    u"}",
    u"@keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(300px); transform: translateZ(300px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1; }",
    u"}",
    u"@keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0px); transform: translateZ(0px); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(300px); transform: translateZ(300px); opacity: 0; }",
    u"}",
};

// "Effect 5": the menu list drops and fades; the sub-level comes from behind.
const WCHAR* const kEffect4[] = {
    u"@-webkit-keyframes MenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateY(40%); opacity: 0; }",
    u"   100% { -webkit-transform: translateY(0); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateY(40%); opacity: 0; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-200px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0); opacity: 1; }",
    u"}",
    u"@-webkit-keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(-200px); opacity: 0; }",
    u"}",
    u"@keyframes MenuAnimIn",
    u"{ ",
    u"   0% { -webkit-transform: translateY(40%); transform: translateY(40%); opacity: 0; }",
    u"   100% { -webkit-transform: translateY(0); transform: translateY(0); opacity: 1; }",
    u"}",
    u"@keyframes MenuAnimOut",
    u"{",
    u"   0% { }",
    u"   100% { -webkit-transform: translateY(40%); transform: translateY(40%); opacity: 0; }",
    u"}",
    u"@keyframes SubMenuAnimIn",
    u"{",
    u"   0% { -webkit-transform: translateZ(-200px); transform: translateZ(-200px); opacity: 0; }",
    u"   100% { -webkit-transform: translateZ(0); transform: translateZ(0); opacity: 1; }",
    u"}",
    u"@keyframes SubMenuAnimOut",
    u"{",
    u"   0% { -webkit-transform: translateZ(0); transform: translateZ(0); opacity: 1; }",
    u"   100% { -webkit-transform: translateZ(-200px); transform: translateZ(-200px); opacity: 0; }",
    u"}",
};
// The four rules that run an effect's animations: the menu list going out and coming in, the
// sub-level's copy coming in and going out. Effects differ only in the timing, and in whether a
// selector keeps a trailing blank.
const WCHAR* const kRuleSelectors[4] = {u".dl-menu.dl-animate-out", u".dl-menu.dl-animate-in",
                                        u".dl-menuwrapper > .dl-submenu.dl-animate-in",
                                        u".dl-menuwrapper > .dl-submenu.dl-animate-out"};
// Runs parallel to kRuleSelectors: entry i is the animation that selector i starts. Each name must
// match a keyframes name in every kEffect array, in both the prefixed and the plain form, or the
// rule animates nothing. The two sub-level selectors ask for a direct child of the wrapper, so
// they pass over a sub-level still nested inside its list item.
const WCHAR* const kRuleAnimations[4] = {u"MenuAnimOut", u"MenuAnimIn", u"SubMenuAnimIn", u"SubMenuAnimOut"};

// What varies between the rules of one effect. Index i in both arrays means the same rule as in
// kRuleSelectors: menu out, menu in, sub-level in, sub-level out.
struct AnimationRules {
    // True puts a blank between the selector and its line break. It changes the bytes of the
    // output but not what the rule matches.
    bool bBlank[4];
    // Goes into the rule as it stands, after the animation name: a duration, then optionally an
    // easing. The pointers refer to literals, so nothing here is owned.
    const WCHAR* pszTiming[4];
};

// The row is the effect number counted from 0, so "Effect 1" is row 0. Row 0 is the only one whose
// times differ: the menu goes out in 0.4s and comes back in 0.3s. Those two entries name no
// easing, which in CSS means ease. The columns follow the order out, in, in, out, so swapping two
// entries gives their timings to the wrong animations.
const AnimationRules kEffectRules[5] = {
    {{true, true, true, true}, {u"0.4s", u"0.3s", u"0.4s ease", u"0.4s ease"}},
    {{false, true, true, true}, {u"0.3s ease-in-out", u"0.3s ease-in-out", u"0.3s ease-in-out", u"0.3s ease-in-out"}},
    {{false, true, true, true}, {u"0.4s ease", u"0.4s ease", u"0.4s ease", u"0.4s ease"}},
    {{false, false, false, false}, {u"0.4s ease", u"0.4s ease", u"0.4s ease", u"0.4s ease"}},
    {{false, false, false, false}, {u"0.4s ease", u"0.4s ease", u"0.4s ease", u"0.4s ease"}},
};

// Appends four rules to out and leaves what is already there. For row 0 and i = 0 the lines are
// ".dl-menu.dl-animate-out " with its blank, "{", "   -webkit-animation: MenuAnimOut 0.4s;", "
// animation: MenuAnimOut 0.4s;" and "}".
void AppendAnimationRules(CString& out, const AnimationRules& rules)
{
    for (int i = 0; i < 4; ++i) {
        // Name and timing are joined once and used for both properties, so the prefixed and the
        // plain declaration cannot drift apart.
        CString animation = kRuleAnimations[i];
        animation += u" ";
        animation += rules.pszTiming[i];
        out += kRuleSelectors[i];
        out += rules.bBlank[i] ? u" \r\n{\r\n   -webkit-animation: " : u"\r\n{\r\n   -webkit-animation: ";
        out += animation;
        // The plain property follows the prefixed one: a browser that knows both takes the later,
        // and one that knows only the prefixed form ignores this line.
        out += u";\r\n   animation: ";
        out += animation;
        out += u";\r\n}\r\n";
    }
}

// Taking the array by reference lets N be deduced, so no count or end marker has to be kept beside
// the lines. kEffect0 has 46 lines and kEffect1 has 40, and each length gets its own
// instantiation. A plain pointer would lose the length and the loop would not compile.
template <size_t N>
void AppendLines(CString& out, const WCHAR* const (&lines)[N])
{
    for (const WCHAR* line : lines) {
        out += line;
        // The last line gets its CR LF too, so the first rule's selector starts on a line of its
        // own after the closing brace of the keyframes.
        out += u"\r\n";
    }
}

// Each effect's block depends on nothing but the effect: made once, on first use.
CString MakeEffectBlock(int nAnimation)
{
    CString out;
    // A switch rather than a table of arrays, because an array's length is part of its type and
    // AppendLines needs that type. A new effect needs a case here, a row in kEffectRules, and a
    // larger array and bound in AppendEffectBlock.
    switch (nAnimation) {
    case 0:
        AppendLines(out, kEffect0);
        break;
    case 1:
        AppendLines(out, kEffect1);
        break;
    case 2:
        AppendLines(out, kEffect2);
        break;
    case 3:
        AppendLines(out, kEffect3);
        break;
    case 4:
        AppendLines(out, kEffect4);
        break;
    default:
        // Leaves before kEffectRules is indexed, so the lookup below sees only 0 to 4. The result
        // is an empty string.
        return out; // no effect block
    }
    AppendAnimationRules(out, kEffectRules[nAnimation]);
    return out;
}

} // namespace

void AppendEffectBlock(CString& out, int nAnimation)
{
    // Initialised when control first passes here, even if that call's number is out of range, and
    // all five blocks are built then. The language makes concurrent first calls wait for one
    // initialisation; if building throws, the next call tries again. The tables read here are
    // constants fixed before any code runs, so a call during start-up works too.
    static const CString kBlocks[5] = {MakeEffectBlock(0), MakeEffectBlock(1), MakeEffectBlock(2), MakeEffectBlock(3),
                                       MakeEffectBlock(4)};
    // Both bounds matter because nAnimation is signed: -1 or 5 would index outside kBlocks. Such a
    // value leaves out as it was.
    if (nAnimation >= 0 && nAnimation < 5)
        out += kBlocks[nAnimation];
}
