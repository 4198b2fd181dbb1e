/*
 * Turns the flat rows of a catalogue search into a tree held in one vector, where a node's id is
 * its index. read() drives the work: TreeSink hands each row to addRow, which gets missing folders
 * from folderFor, then takeDetails fills in sizes by line offset and finish() marks archives,
 * sorts children and sums totals. Parents are stored before their children and nodes never change
 * place, so ids stay usable throughout.
 */
#include "catalogue/catalogue_tree.h"

#include <algorithm>
#include <functional>

#include "catalogue/catalogue_error.h"
#include "catalogue/details_file.h"
#include "catalogue/format.h"
#include "catalogue/reader.h"
#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

// Collects every line the reader lists.
class TreeSink : public SearchSink {
public:
    explicit TreeSink(CatalogueTree& tree) : m_tree(tree) {}
    bool row(std::size_t, const SearchRow& row) override {
        m_tree.addRow(std::string(row.name), std::string(row.folder), row.lineOffset);
        return true;
    }

private:
    CatalogueTree& m_tree;
};

// "D:\DATEN\" without its last backslash.
std::string withoutTrailingBackslash(const std::string& text) {
    return !text.empty() && text.back() == '\\' ? text.substr(0, text.size() - 1) : text;
}

}  // namespace

CatalogueTree::CatalogueTree() {
    // The top node must take index 0, the value of kTop. No file is stored there, so kTop in
    // m_archive can mean that no archive is open.
    m_nodes.emplace_back();
    m_nodes[kTop].kind = Kind::Top;
}

CatalogueTree CatalogueTree::read(const std::string& catalogPath, const std::string& nativePath) {
    CatalogueTree tree;
    TreeSink sink(tree);
    SearchRequest request;
    request.pattern = "*";
    request.searchInZip = true;
    if (searchCatalogue(nativePath, request, sink).errorNumber != 0)
        throw CatalogueError(FailureKind::CatalogueNotOpened, catalogPath);
    const CatalogueDetails details = CatalogueDetails::load(nativePath);
    tree.m_detailsState = details.state();
    if (details.valid())
        tree.takeDetails(details.view());
    tree.finish();
    return tree;
}

CatalogueTree::Id CatalogueTree::addNode(Id parent, Kind kind, std::string name, std::string text) {
    const Id id = static_cast<Id>(m_nodes.size());
    Node node;
    node.name = std::move(name);
    node.text = std::move(text);
    node.parent = parent;
    node.kind = kind;
    m_nodes.push_back(std::move(node));
    // The push may reallocate m_nodes, so the parent is reached by index after it; a reference
    // taken earlier could dangle.
    m_nodes[parent].children.push_back(id);
    return id;
}

// Finds the folder or creates it together with the folders above it. For "D:\DATEN\ALT\" the key
// is "D:\DATEN\ALT"; cutting at the last backslash leads to "D:\DATEN\", then to "D:\", whose key
// "D:" has no backslash and so hangs under kTop. Parents are thus created first.
CatalogueTree::Id CatalogueTree::folderFor(const std::string& text) {
    const std::string key = withoutTrailingBackslash(text);
    if (const auto found = m_folders.find(key); found != m_folders.end())
        return found->second;
    Id parent = kTop;
    std::string name = key;
    const std::size_t slash = key.rfind('\\');
    if (slash != std::string::npos) {
        parent = folderFor(key.substr(0, slash + 1));
        name = key.substr(slash + 1);
    } else if (!key.empty()) {
        name = key + "\\";  // a drive: "D:\"
    }
    const Id id = addNode(parent, Kind::Folder, std::move(name), key + (key.empty() ? "" : "\\"));
    m_folders.emplace(key, id);
    return id;
}

void CatalogueTree::addRow(const std::string& name, const std::string& folder,
                           std::uint64_t lineOffset) {
    // The reader lists a member with its archive's path; the archive is the row before its
    // members (a ZIP line always matches "*").
    if (m_archive != kTop && folder == m_archiveText) {
        m_nodes[addNode(m_archive, Kind::Member, name, std::string())].lineOffset = lineOffset;
        return;
    }
    const Id parent = folderFor(folder);
    const Id file = addNode(parent, Kind::File, name, std::string());
    m_nodes[file].lineOffset = lineOffset;
    // Whether a file is an archive shows only in the next row, so each file is remembered as a
    // candidate: "D:\DATEN\" + "paket.zip" is the folder text its members would carry. Members
    // leave the candidate as it is, so further ones still find it.
    m_archive = file;
    m_archiveText = folder + name;
}

void CatalogueTree::takeDetails(const DetailsView& details) {
    // Folders are passed over because their line offset is just the default 0. A node whose line
    // is not found keeps its initial size and time.
    for (Node& node : m_nodes) {
        FileDetails file;
        if (node.kind != Kind::Folder && node.kind != Kind::Top &&
            details.findLine(node.lineOffset, file)) {
            node.size = file.size;
            node.modifiedNs = file.modifiedNs;
        }
    }
    m_detailsState = DetailsState::Valid;
}

void CatalogueTree::finish() {
    m_archive = kTop;
    // A file with members is an archive.
    for (Node& node : m_nodes) {
        if (node.kind == Kind::File && !node.children.empty())
            node.kind = Kind::Archive;
    }
    for (Node& node : m_nodes) {
        // The parent is a folder, whose text was set when it was created. hitFolder returns this
        // text for members.
        if (node.kind == Kind::Archive)
            node.text = m_nodes[node.parent].text + node.name;
    }
    auto isFolder = [this](Id id) { return m_nodes[id].kind == Kind::Folder; };
    for (Node& node : m_nodes) {
        std::stable_sort(node.children.begin(), node.children.end(), [&](Id a, Id b) {
            if (isFolder(a) != isFolder(b))
                return isFolder(a);
            return compareIgnoringAsciiCase(m_nodes[a].name, m_nodes[b].name) < 0;
        });
        for (std::size_t i = 0; i < node.children.size(); ++i)
            m_nodes[node.children[i]].row = static_cast<int>(i);
    }
    // Children always come after their parent, so one backward pass sums every subtree.
    if (hasDetails()) {
        // Folder totals begin at the unknown value, so they must be zeroed before sizes are added.
        // Without details they stay unknown.
        for (Node& node : m_nodes) {
            if (node.kind == Kind::Folder || node.kind == Kind::Top)
                node.size = 0;
        }
    }
    // Ends before kTop, which has no parent to add to. An archive with two members has received
    // files 2 and filesBelow 2 when its turn comes; it then counts itself, passing 3 to its
    // folder's filesBelow but only 1 to that folder's files.
    for (Id id = static_cast<Id>(m_nodes.size()); id-- > 1;) {
        Node& node = m_nodes[id];
        if (node.kind != Kind::Folder)
            ++node.filesBelow;
        Node& parent = m_nodes[node.parent];
        parent.filesBelow += node.filesBelow;
        // A member's bytes are in its archive's size; a folder's total is what its files and
        // archives take on the disc.
        if (hasDetails() && node.kind != Kind::Member && node.size != kUnknownSize)
            parent.size += node.size;
        if (node.kind != Kind::Folder && node.kind != Kind::Top)
            ++parent.files;
    }
}

std::string CatalogueTree::hitFolder(Id id) const {
    const Node& node = m_nodes[id];
    if (node.kind == Kind::Folder || node.kind == Kind::Top)
        return node.text;
    return m_nodes[node.parent].text;
}

std::string CatalogueTree::hitName(Id id) const {
    const Node& node = m_nodes[id];
    return node.kind == Kind::Folder || node.kind == Kind::Top ? std::string() : node.name;
}

}  // namespace korvanex
