#pragma once
// Walks of the site description. A site may nest folders far deeper than the call stack would
// allow, so the walk keeps its own stack; each element's own child cursor keeps its place.
#include "XmlDocument.h"

#include <vector>

enum class SiteStep { Descend, Skip, Stop };

// Visits every element below pElement (not pElement itself) in pre-order, children in stored
// order: visit(element, depth) with depth 1 for pElement's children, answering Descend to go on
// below the element, Skip to leave out what is below it, Stop to end the walk. Returns the
// element the walk stopped at, or null.
template <class Visit>
CXmlNode* WalkSiteBelow(CXmlNode* pElement, Visit visit)
{
    if (!pElement)
        return nullptr;
    std::vector<CXmlNode*> stack{pElement};
    CXmlNode* node = pElement->GetFirstChild();
    while (!stack.empty()) {
        if (!node) {
            stack.pop_back();
            if (!stack.empty())
                node = stack.back()->GetNextChild();
            continue;
        }
        const SiteStep step = visit(node, static_cast<int>(stack.size()));
        if (step == SiteStep::Stop)
            return node;
        if (step == SiteStep::Descend) {
            stack.push_back(node);
            node = node->GetFirstChild();
        } else {
            node = stack.back()->GetNextChild();
        }
    }
    return nullptr;
}
