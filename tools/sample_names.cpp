#include "tools/sample_names.h"

namespace zelvaro {

std::string sampleFileName(int k)
{
    return (k < 10 ? "0" : "") + std::to_string(k) + ".rp3";
}

}  // namespace zelvaro
