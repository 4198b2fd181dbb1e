#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/disc_details.h"

namespace korvanex {

// A catalogue as the folder tree of its disc: folders (also those that hold only folders and
// so have no line of their own), files, archives whose members were listed, and those members.
// Built from what the catalogue reader finds in the file (every line, members included), so
// the tree holds exactly the reader's view of it. Each folder's children come folders first,
// then files and archives, each group by name without regard to ASCII case.
class CatalogueTree {
public:
    enum class Kind : std::uint8_t { Top, Folder, File, Archive, Member };
    using Id = std::uint32_t;

    struct Node {
        std::string name;  // a folder's own name ("DATEN"; a drive "D:\"), a file's name
        // For folders the folder column of their files ("D:\DATEN\"), for archives the folder
        // column of their members ("D:\DATEN\paket.zip"); empty otherwise.
        std::string text;
        Id parent = 0;
        int row = 0;  // the place among its parent's children
        Kind kind = Kind::Folder;
        std::vector<Id> children;
        std::uint32_t files = 0;       // folders: files and archives in it; archives: members
        std::uint64_t filesBelow = 0;  // files, archives and members in it and below it
        // From the catalogue's details, where it has valid ones: a file's, archive's or
        // member's size and time; for a folder, the bytes of the files and archives below it
        // (members are in their archive's size already).
        std::uint64_t size = std::numeric_limits<std::uint64_t>::max();
        std::int64_t modifiedNs = std::numeric_limits<std::int64_t>::min();
        std::uint64_t lineOffset = 0;  // of the node's line in the catalogue; folders: 0
    };

    // Reads the catalogue at nativePath (the reader's rules, every line with members) and
    // takes sizes and times from its details file when it has valid ones.
    // Throws CatalogueError (CatalogueNotOpened, catalogPath) when it cannot be read.
    static CatalogueTree read(const std::string& catalogPath, const std::string& nativePath);

    // The top node: not shown itself, its children are the drives ("D:\"), and a folder named
    // "" for lines that come before any folder line.
    static constexpr Id kTop = 0;
    const Node& node(Id id) const { return m_nodes[id]; }
    std::size_t size() const { return m_nodes.size(); }

    // The two columns of a hit for node `id` (a file, archive or member): its folder on the
    // disc and its name, as the reader lists them. For a folder: its own text and "".
    std::string hitFolder(Id id) const;
    std::string hitName(Id id) const;

    // Building, for read(): an empty tree, the reader's rows in its order, then finish(),
    // which orders the children and counts the files.
    CatalogueTree();
    void addRow(const std::string& name, const std::string& folder, std::uint64_t lineOffset = 0);
    // Sizes and times of the nodes whose lines `details` holds; call before finish().
    void takeDetails(const DetailsView& details);
    void finish();

    // True when sizes and times came from valid details; how the details were taken.
    bool hasDetails() const { return m_detailsState == DetailsState::Valid; }
    DetailsState detailsState() const { return m_detailsState; }

private:
    Id folderFor(const std::string& text);
    Id addNode(Id parent, Kind kind, std::string name, std::string text);

    std::vector<Node> m_nodes;
    std::unordered_map<std::string, Id> m_folders;  // by folder text, with and without "\"
    // The archive whose members may follow: its node and its folder column.
    Id m_archive = kTop;
    std::string m_archiveText;
    DetailsState m_detailsState = DetailsState::Missing;
};

}  // namespace korvanex
