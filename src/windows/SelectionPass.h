#pragma once

#include <functional>
#include <memory>
#include <vector>

class RQDuplicateFiles;
class RQFile;

// One run of a selection rule over groups, some of which may be folders. A member that lies
// inside a folder the same run keeps must stay, or the folder that stays would lose it: in
// such a group the members inside kept folders stay and the copy the rule kept only so that
// the group keeps one is ticked instead (a group whose every member lies in a kept folder
// keeps them all). So a folder group is settled before the groups of what it holds. Main
// thread only.
class SelectionPass final
{
public:
    using Groups = std::vector<std::shared_ptr<RQDuplicateFiles>>;
    // Sets the ticks of one group and answers the member it left unticked only so that the
    // group keeps a copy; null when each unticked member was kept for its own sake.
    using Rule = std::function<std::shared_ptr<RQFile>(const RQDuplicateFiles &group)>;

    static void run(const Groups &groups, const Rule &rule);

    SelectionPass() = delete;
};
