// The output files' rules that hold on every system; the rest is in
// OutputFilePosix.cpp and OutputFileWindows.cpp.

#include "tools/common/OutputFile.h"

namespace quaverline
{

std::string findOverwrite (const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs)
{
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        for (std::size_t k = i + 1; k < outputs.size(); ++k)
            if (nameTheSameFile (outputs[i].path, outputs[k].path))
                return outputs[i].what + " and " + outputs[k].what + " name the same file";

        for (const auto& input : inputs)
            if (nameTheSameFile (outputs[i].path, input.path))
                return outputs[i].what + " names the same file as " + input.what + " (\"" + input.path +
                       "\"); an output may not be written over an input";
    }

    return {};
}

} // namespace quaverline
