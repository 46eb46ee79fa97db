// The static routes of the local HTTP server: pictures, style sheets and
// other files of the temporary, knowledge-base and page folders, served under
// "/_tmp/", "/_kb/" and "/_pg/". Only plain file names with the extensions
// that pages use are served; every other name is not found. A file of the
// temporary folder is served only with the bytes that the page sink
// registered under its name: a picture changed or replaced since is not found.
// The folders and the sink are set before the server runs and only read
// afterwards.
#pragma once

#include <string>
#include <string_view>

#include "r_a_bytechannel.h"

class Pelam_Output;

class Pelam_StaticFiles {
public:
    // The folders; an empty folder serves nothing.
    void setTempFolder(std::string folder) { temp_ = std::move(folder); }
    void setKnowledgeBaseFolder(std::string folder) { kb_ = std::move(folder); }
    void setPageFolder(std::string folder) { pages_ = std::move(folder); }
    // The sink whose registered files alone the temporary folder serves
    // (not owned; null, as at first, serves none of them).
    void setTempFileKeeper(const Pelam_Output* keeper) { keeper_ = keeper; }

    // True when the path belongs to one of the static routes.
    static bool isStaticPath(std::string_view path);
    // The file's content type by its extension (case ignored), or the empty
    // text when the extension is not served.
    static std::string contentType(std::string_view name);
    // True for a plain file name: not empty, no "/", "\\" or zero byte, not
    // starting with ".", so ".." and hidden files are refused too.
    static bool isPlainName(std::string_view name);

    // Replies to a static path: the file with its content type and length,
    // or 404 when the route, name, extension or file is not servable (a
    // symbolic link, a folder or another non-regular file is not, nor a file
    // of the temporary folder that the sink did not register so). True
    // when the file was sent whole: then the connection may serve another
    // request; the 404 reply says that it closes the connection.
    bool serve(std::string_view path, R_A_ByteChannel& out) const;

    // The file that a static path names, or the empty text when none may be
    // served (the checks of serve without the file itself).
    std::string fileFor(std::string_view path) const;

private:
    // The folder, decoded name and route of a servable static path; false if none.
    bool locate(std::string_view path, std::string& folder, std::string& name, int& route) const;
    // The open regular file that a static path names, or -1; name receives
    // its name and route the index of its route.
    int openFile(std::string_view path, std::string& name, int& route) const;
    // Sends a file of the temporary folder, open as fd with size bytes, when
    // its bytes are the ones registered under file; else not found.
    bool serveKept(int fd, long long size, const std::string& file, const std::string& name,
                   R_A_ByteChannel& out) const;

    const Pelam_Output* keeper_ = nullptr;
    std::string temp_;
    std::string kb_;
    std::string pages_;
};
