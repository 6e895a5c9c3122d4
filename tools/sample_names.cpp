#include "tools/sample_names.h"

namespace zelvaro {

std::string sampleFileName(int k)
{
    std::string name = std::to_string(k);
    if (k < 10)
        name.insert(name.begin(), '0');
    name += ".rp3";
    return name;
}

}  // namespace zelvaro
