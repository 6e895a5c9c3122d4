#pragma once

#include <string>

namespace zelvaro {

// File name of sample k (1-based): two digits at least, "01.rp3" ... "99.rp3",
// then "100.rp3", "101.rp3". Never "1.rp3".
std::string sampleFileName(int k);

}  // namespace zelvaro
