// The output files' rules on Windows: links followed and files compared
// through the file system library (which asks Windows for each file's
// identity), the temporary file made only where no file has its name, and
// renamed over the target with MoveFileEx. Windows compares names without
// case, and so do these rules.

#include "tools/common/OutputFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <system_error>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace quaverline
{

namespace
{
namespace fs = std::filesystem;

const char* kindOf (fs::file_type type)
{
    switch (type)
    {
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::fifo:
            return "a pipe";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

/** Six letters and digits for a temporary name. */
std::wstring randomSuffix()
{
    static constexpr wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random { std::random_device {}() };
    std::wstring suffix;

    for (int i = 0; i < 6; ++i)
        suffix += letters[random() % (sizeof (letters) / sizeof (letters[0]) - 1)];

    return suffix;
}

/** Makes a new, empty file at the path, only if nothing has that name. */
bool makeNewFile (const fs::path& path, DWORD flags)
{
    const auto handle = CreateFileW (path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, flags, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    CloseHandle (handle);
    return true;
}

/** Whether a file can be made in a folder: tried with one that goes when closed. */
bool canMakeFileIn (const fs::path& folder)
{
    return makeNewFile (folder / (L".quaverline-probe-" + randomSuffix()), FILE_FLAG_DELETE_ON_CLOSE);
}

/** The path made absolute, every link followed and "." and ".." taken out, as
    far as it exists; in lower case, as Windows compares names.
*/
std::string resolvedPath (const std::string& path)
{
    std::error_code error;
    auto absolute = fs::absolute (path, error);
    auto resolved = fs::weakly_canonical (absolute, error);
    auto text = (error ? absolute.lexically_normal() : resolved).string();
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return char (std::tolower (c)); });
    return text;
}
} // namespace

CheckedOutputPath checkOutputPath (const std::string& given)
{
    const auto fail = [] (std::string message) { return CheckedOutputPath { std::nullopt, std::move (message) }; };

    if (given.empty())
        return fail ("an output needs a file name");

    std::error_code error;
    auto path = fs::absolute (given, error);

    if (error || ! path.has_filename())
        return fail (given + " is not a usable file name");

    auto status = fs::symlink_status (path, error);

    if (fs::exists (status))
    {
        // A link is written through, to the file it names, and stays a link.
        if (fs::is_symlink (status))
        {
            path = fs::canonical (path, error);
            status = fs::status (path, error);

            if (error || ! fs::exists (status))
                return fail (given + " is a link to nothing; it is left as it is");
        }

        if (! fs::is_regular_file (status))
            return fail (given + " is " + kindOf (status.type()) + ", not a file; it is left as it is");
    }
    else if (error && error != std::errc::no_such_file_or_directory)
    {
        return fail ("cannot reach " + given + ": " + error.message());
    }

    // The nearest folder that exists must take new files.
    auto existing = path.parent_path();

    while (! fs::exists (existing, error) && existing.has_relative_path())
        existing = existing.parent_path();

    if (! fs::is_directory (existing, error))
        return fail (existing.string() + " is not a folder, so " + given + " cannot be made");

    if (! canMakeFileIn (existing))
        return fail ("cannot write " + given + ": no new files can be made in " + existing.string());

    return { path.string(), {} };
}

bool nameTheSameFile (const std::string& first, const std::string& second)
{
    std::error_code error;

    if (fs::exists (first, error) && fs::exists (second, error))
        return fs::equivalent (first, second, error) && ! error;

    return resolvedPath (first) == resolvedPath (second);
}

PendingOutputFile::PendingOutputFile (std::string targetPath)
    : target (std::move (targetPath))
{
    const fs::path targetFile (target);
    std::error_code error;
    fs::create_directories (targetFile.parent_path(), error);

    if (error)
        return;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const fs::path name (targetFile.native() + L"." + randomSuffix());

        if (makeNewFile (name, FILE_ATTRIBUTE_NORMAL))
        {
            temporary = name.string();
            return;
        }
    }
}

PendingOutputFile::~PendingOutputFile()
{
    if (! temporary.empty())
        DeleteFileW (fs::path (temporary).c_str());
}

bool PendingOutputFile::commit()
{
    if (temporary.empty() || ! MoveFileExW (fs::path (temporary).c_str(),
                                            fs::path (target).c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;

    temporary.clear();
    return true;
}

} // namespace quaverline
