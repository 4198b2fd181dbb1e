/*
 * Serves program-group commands by writing freedesktop.org menu files to the user's folders.
 * connect prepares the three folders and must succeed before execute, which parses a text and runs
 * its commands in order. CreateGroup selects the current group that ReplaceItem and AddItem work
 * in, so it has to come first on each link. ReplaceItem remembers the file it removes, and an
 * AddItem directly after it puts that file back if the new item is refused. Items belong to a
 * group through a category name that both the menu file and the item file contain.
 */
#include "platform/install/progman_menu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/fs/case_path.h"
#include "platform/fs/file_io.h"
#include "platform/fs/file_system.h"
#include "platform/install/progman_commands.h"
#include "platform/text/ascii_case.h"

namespace korvanex {

namespace {

std::string baseFolder(const char* variable, const char* fallbackBelowHome) {
    // A relative value is ignored and the folder below home is used instead.
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    const std::string home = homeFolder();
    return (home.empty() ? std::string("/") : home) + "/" + fallbackBelowHome;
}

// mkdir -p; true when the folder exists afterwards.
bool makeFolders(const std::string& path) {
    std::size_t pos = 1;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        pos = slash + 1;
    }
    // EEXIST also comes from a plain file, so the final path is checked to be a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat counts a dangling symbolic link as existing, so its name is not taken for a free one.
    return ::lstat(path.c_str(), &st) == 0;
}

bool readWholeFile(const std::string& path, std::string& contents) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = readAll(fd, contents);
    ::close(fd);
    return ok;
}

// Line breaks would start a new line in a .desktop file, so callers refuse such text before
// writing it. The bytes are read as unsigned, which lets UTF-8 bytes from 0x80 up pass.
bool hasControlChar(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A name made safe for a file name: letters and digits stay, every other byte becomes "_XX".
std::string fileId(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string id;
    for (const unsigned char c : name) {
        // The underscore and the dash are encoded too: "My_App" becomes My_5FApp. Different names
        // therefore give different ids, and a dash in a file name can only come from the code that
        // joins the parts.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            id += static_cast<char>(c);
        } else {
            id += '_';
            id += hex[c >> 4];
            id += hex[c & 15];
        }
    }
    return id;
}

// A value of the .desktop "string" type.
std::string desktopString(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Only the backslash needs escaping, because callers refuse line breaks and other control
        // characters.
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One Exec argument: always quoted, with the characters that quoting does not protect
// escaped, and "%" doubled so that it is not read as a field code.
std::string execArgument(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // A dollar sign becomes \$ here and \\$ after desktopString, since a reader undoes the
        // string escapes first and the Exec quoting second.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string xmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// createGroup and writeItem must both take the category from here, or the group's menu would not
// find its items.
std::string categoryOf(const std::string& group) {
    return "X-Progman-" + fileId(group);
}

// Splits an item's command line into the program and its arguments: a quoted program may be
// followed by blank-separated arguments; an unquoted command line is one program path, since
// folder names hold blanks.
void splitCommandLine(const std::string& commandLine, std::string& program,
                      std::vector<std::string>& arguments) {
    program.clear();
    arguments.clear();
    if (commandLine.empty() || commandLine[0] != '"') {
        program = commandLine;
        return;
    }
    const std::size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) {
        program = commandLine.substr(1);
        return;
    }
    program = commandLine.substr(1, close - 1);
    std::size_t pos = close + 1;
    while (pos < commandLine.size()) {
        while (pos < commandLine.size() && commandLine[pos] == ' ')
            ++pos;
        // For the last argument find gives npos, which min cuts to the length. Runs of blanks and
        // trailing blanks yield no empty arguments: "/opt/my app/run" -a  b gives -a and b.
        const std::size_t end = std::min(commandLine.find(' ', pos), commandLine.size());
        if (end > pos)
            arguments.push_back(commandLine.substr(pos, end - pos));
        pos = end;
    }
}

}  // namespace

MenuFolders MenuFolders::forUser() {
    const std::string config = baseFolder("XDG_CONFIG_HOME", ".config");
    const std::string data = baseFolder("XDG_DATA_HOME", ".local/share");
    return {config + "/menus/applications-merged", data + "/desktop-directories",
            data + "/applications"};
}

ProgmanMenuService::ProgmanMenuService(MenuFolders folders) : m_folders(std::move(folders)) {}

std::string ProgmanMenuService::groupMenuFile(const std::string& group) {
    return "progman-" + fileId(group) + ".menu";
}

std::string ProgmanMenuService::groupDirectoryFile(const std::string& group) {
    return "progman-" + fileId(group) + ".directory";
}

// The first item has no number: Chess in Games is progman-Games-Chess.desktop, and the second one
// adds -2 before the extension.
std::string ProgmanMenuService::itemFile(const std::string& group, const std::string& item, int n) {
    std::string name = "progman-" + fileId(group) + "-" + fileId(item);
    if (n > 1)
        name += "-" + std::to_string(n);
    return name + ".desktop";
}

// Quotes each part first and applies the string escapes to the whole afterwards. An empty result
// means refusal, since a valid value holds at least the quoted program.
std::string ProgmanMenuService::execValue(const std::string& program,
                                          const std::vector<std::string>& arguments) {
    // GLib looks for the program under its name before it collapses "%%", so a path holding
    // "%" would give an item that GLib-based menus cannot start.
    if (program.empty() || hasControlChar(program) || program.find('%') != std::string::npos)
        return {};
    std::string exec = execArgument(program);
    for (const std::string& argument : arguments) {
        if (hasControlChar(argument))
            return {};
        exec += ' ';
        exec += execArgument(argument);
    }
    return desktopString(exec);
}

bool ProgmanMenuService::connect(const std::string& topic) {
    if (!topic.empty() && !equalsIgnoringAsciiCase(topic, "progman"))
        return false;
    for (const std::string* folder :
         {&m_folders.menus, &m_folders.directories, &m_folders.applications}) {
        if (!makeFolders(*folder) || ::access(folder->c_str(), W_OK | X_OK) != 0)
            return false;
    }
    m_connected = true;
    // Each link starts without a group, so AddItem fails until CreateGroup succeeds.
    m_currentGroup.clear();
    return true;
}

void ProgmanMenuService::disconnect() {
    m_connected = false;
    m_currentGroup.clear();
    m_replacedPath.clear();
}

bool ProgmanMenuService::execute(const std::string& command, bool /*wait*/) {
    if (!m_connected)
        return false;
    // The whole text is parsed before anything runs, so a syntax error changes no file. A command
    // that fails later ends the run, with the earlier ones left in effect.
    const auto commands = parseProgmanCommands(command);
    if (!commands)
        return false;
    for (const ProgmanCommand& c : *commands) {
        bool ok = false;
        const bool add = equalsIgnoringAsciiCase(c.name, "AddItem");
        if (!add)
            m_replacedPath.clear();  // the replaced item stays removed
        if (equalsIgnoringAsciiCase(c.name, "CreateGroup"))
            ok = createGroup(c.arguments);
        else if (equalsIgnoringAsciiCase(c.name, "ReplaceItem"))
            ok = replaceItem(c.arguments);
        else if (add)
            ok = addItem(c.arguments);
        else if (equalsIgnoringAsciiCase(c.name, "ShowGroup"))
            // There is no group window to show; a well-formed request is accepted.
            ok = !c.arguments.empty() && !c.arguments[0].empty() && c.arguments.size() <= 3;
        if (!ok)
            return false;
    }
    return true;
}

// Writes over an existing group of the same name without touching its items. A failure keeps the
// previous current group.
bool ProgmanMenuService::createGroup(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 3 || args[0].empty() || hasControlChar(args[0]))
        return false;
    const std::string& group = args[0];
    const std::string directory =
        "[Desktop Entry]\nType=Directory\nName=" + desktopString(group) + "\n";
    // The outer menu merges into the desktop's applications menu, and the inner one becomes a
    // submenu that collects entries by the group's category.
    const std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>" +
        xmlText(group) +
        "</Name>\n"
        "    <Directory>" +
        groupDirectoryFile(group) +
        "</Directory>\n"
        "    <Include>\n"
        "      <Category>" +
        categoryOf(group) +
        "</Category>\n"
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n";
    // The directory file goes first, so that a new menu file does not refer to one not yet
    // written.
    if (!replaceFileAtomically(m_folders.directories + "/" + groupDirectoryFile(group),
                               directory) ||
        !replaceFileAtomically(m_folders.menus + "/" + groupMenuFile(group), menu))
        return false;
    m_currentGroup = group;
    return true;
}

bool ProgmanMenuService::replaceItem(const std::vector<std::string>& args) {
    if (m_currentGroup.empty() || args.size() != 1 || args[0].empty())
        return false;
    // The first item of that name goes; none at all is no failure.
    for (int n = 1; n < 100; ++n) {
        const std::string path =
            m_folders.applications + "/" + itemFile(m_currentGroup, args[0], n);
        if (exists(path)) {
            std::string contents;
            // The contents must be read before unlink, as addItem needs them to restore the item.
            // If either step fails, nothing is remembered.
            if (!readWholeFile(path, contents) || ::unlink(path.c_str()) != 0)
                return false;
            m_replacedPath = path;
            m_replacedContents = std::move(contents);
            return true;
        }
    }
    return true;
}

bool ProgmanMenuService::addItem(const std::vector<std::string>& args) {
    // Taken out at once, so the saved item serves this AddItem only; a second one has nothing to
    // restore.
    const std::string replaced = std::exchange(m_replacedPath, std::string());
    const bool added = writeItem(args);
    // Refused: the item that the ReplaceItem before removed comes back as it was.
    if (!added && !replaced.empty() && !exists(replaced))
        replaceFileAtomically(replaced, m_replacedContents);
    return added;
}

bool ProgmanMenuService::writeItem(const std::vector<std::string>& args) {
    if (m_currentGroup.empty() || args.empty() || args[0].empty())
        return false;
    std::string program;
    std::vector<std::string> arguments;
    splitCommandLine(args[0], program, arguments);
    // Installed names may differ in letter case from the command line.
    program = resolvePathCase(program);

    std::string name = args.size() > 1 ? args[1] : std::string();
    if (name.empty()) {
        // Without a given name the program's file name serves: /opt/chess/run gives run. A path
        // ending in a slash leaves the name empty and is refused below.
        const std::size_t slash = program.rfind('/');
        name = slash == std::string::npos ? program : program.substr(slash + 1);
    }
    const std::string exec = execValue(program, arguments);
    if (exec.empty() || name.empty() || hasControlChar(name))
        return false;

    std::string contents =
        "[Desktop Entry]\nType=Application\nName=" + desktopString(name) + "\nExec=" + exec + "\n";
    // The program's folder becomes the working folder; a bare name, or a program directly below
    // the root, gets no Path line.
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos && slash > 0)
        contents += "Path=" + desktopString(program.substr(0, slash)) + "\n";
    contents += "Terminal=false\nCategories=" + categoryOf(m_currentGroup) + ";\n";

    // Takes the first free number. With two items named Chess present, ReplaceItem removes the
    // unnumbered one and an AddItem of that name fills its place again. When 1 to 99 are all in
    // use the item is refused.
    for (int n = 1; n < 100; ++n) {
        const std::string path = m_folders.applications + "/" + itemFile(m_currentGroup, name, n);
        if (!exists(path))
            return replaceFileAtomically(path, contents);
    }
    return false;
}

}  // namespace korvanex
