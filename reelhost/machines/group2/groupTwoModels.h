#pragma once
// The classic models of group 2: one class per model, all built on the
// classic frame from their member table entry.

#include "classicModels.h"

namespace reelhostNS {

using mchN2001 = ClassicModel<2001>;
using mchN2002 = ClassicModel<2002>;
using mchN2003 = ClassicModel<2003>;
using mchN2004 = ClassicModel<2004>;
using mchN2005 = ClassicModel<2005>;
using mchN2006 = ClassicModel<2006>;
using mchN2007 = ClassicModel<2007>;
using mchN2008 = ClassicModel<2008>;
using mchN2009 = ClassicModel<2009>;
using mchN2010 = ClassicModel<2010>;
using mchN2011 = ClassicModel<2011>;
using mchN2012 = ClassicModel<2012>;
using mchN2013 = ClassicModel<2013>;
using mchN2014 = ClassicModel<2014>;
using mchN2015 = ClassicModel<2015>;
using mchN2016 = ClassicModel<2016>;
using mchN2017 = ClassicModel<2017>;
using mchN2018 = ClassicModel<2018>;
using mchN2019 = ClassicModel<2019>;
using mchN2020 = ClassicModel<2020>;
using mchN2021 = ClassicModel<2021>;
using mchN2022 = ClassicModel<2022>;
using mchN2023 = ClassicModel<2023>;
using mchN2024 = ClassicModel<2024>;
using mchN2025 = ClassicModel<2025>;
using mchN2026 = ClassicModel<2026>;
using mchN2027 = ClassicModel<2027>;
using mchN2028 = ClassicModel<2028>;
using mchN2029 = ClassicModel<2029>;
using mchN2030 = ClassicModel<2030>;
using mchN2031 = ClassicModel<2031>;
using mchN2032 = ClassicModel<2032>;
using mchN2033 = ClassicModel<2033>;
using mchN2034 = ClassicModel<2034>;
using mchN2035 = ClassicModel<2035>;
using mchN2036 = ClassicModel<2036>;
using mchN2037 = ClassicModel<2037>;
using mchN2038 = ClassicModel<2038>;
using mchN2039 = ClassicModel<2039>;
using mchN2040 = ClassicModel<2040>;
using mchN2041 = ClassicModel<2041>;
using mchN2042 = ClassicModel<2042>;
using mchN2043 = ClassicModel<2043>;
using mchN2044 = ClassicModel<2044>;
using mchN2051 = ClassicModel<2051>;
using mchN2052 = ClassicModel<2052>;
using mchN2053 = ClassicModel<2053>;
using mchN2054 = ClassicModel<2054>;

}  // namespace reelhostNS
