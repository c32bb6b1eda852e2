// The `get` WHATs of the published texts, one operation each.
#include "HostApp.h"

namespace {

// The pointer is used unchecked, so the context must carry a HostObject that holds an object.
CExtensionObject& Selected(GetterContext& g)
{
    return *g.object.object;
}

// Nothing here calls these constants by name: each hands its name, function and help text to
// RegisterGetter when it is constructed, at program start.
const RegisterGetter kCss{"css", [](GetterContext& g) { return ToUtf8(Selected(g).GetCSS()); },
                          "the stylesheet: base rules and the chosen effect"};
const RegisterGetter kBpCss{"bpcss", [](GetterContext& g) {
                                // Without the option the index is -1, and it goes to the object as
                                // it stands.
                                int i = g.host.args.GetInt("--breakpoint", -1);
                                return ToUtf8(Selected(g).GetBreakPointCSS(0, 0, i, 0));
                            },
                            "the font-size rule of breakpoint --breakpoint I"};
const RegisterGetter kHeader{"header", [](GetterContext& g) { return ToUtf8(Selected(g).GetHeaderHtml()); },
                             "the two script tags for the page head"};
const RegisterGetter kReady{"ready", [](GetterContext& g) { return ToUtf8(Selected(g).GetDocumentReadyScript()); },
                            "the document-ready script, with the $ID$ placeholder"};

// The include lists are the page's: every object of the page adds to the same list.
std::string ListText(const CStringArray& list)
{
    // Every entry ends with a newline, the last one too: "a" and "b" give "a\nb\n", and an empty
    // list gives empty text.
    std::string out;
    for (int i = 0; i < list.GetSize(); ++i)
        out += ToUtf8(list[i]) + "\n";
    return out;
}
const RegisterGetter kResources{"resources", [](GetterContext& g) {
                                    CStringArray list;
                                    // Goes through the whole page in its stored order, not just
                                    // the selected object, so the text does not depend on which
                                    // object was chosen.
                                    for (HostObject& o : g.page.objects)
                                        o.object->IncludeResource(list);
                                    return ListText(list);
                                },
                                "the files the page's objects ask the host for, one a line"};
const RegisterGetter kFonts{"fonts", [](GetterContext& g) {
                                CStringArray list;
                                // One list is handed from object to object, as for the resources,
                                // so each sees the families added before it.
                                for (HostObject& o : g.page.objects)
                                    o.object->IncludeFonts(list);
                                return ListText(list);
                            },
                            "the font families of the page's objects, one a line"};

} // namespace
