#include "VornicBooleanOperationsUtilityBase.h"

namespace Vornic
{

CVornicBooleanOperationsUtilityBase* CVornicBooleanOperationsUtilityBase::instance = nullptr;
CVornicDecimationUtilityBase* CVornicDecimationUtilityBase::instance = nullptr;

CVornicBooleanOperationsUtilityBase::CVornicBooleanOperationsUtilityBase() = default;
CVornicBooleanOperationsUtilityBase::~CVornicBooleanOperationsUtilityBase() = default;

CVornicBooleanOperationsUtilityBase* CVornicBooleanOperationsUtilityBase::getInstance()
{
	return instance;
}

void CVornicBooleanOperationsUtilityBase::SetInstance(CVornicBooleanOperationsUtilityBase* utility)
{
	instance = utility;
}

CVornicDecimationUtilityBase::CVornicDecimationUtilityBase() = default;
CVornicDecimationUtilityBase::~CVornicDecimationUtilityBase() = default;

CVornicDecimationUtilityBase* CVornicDecimationUtilityBase::getInstance()
{
	return instance;
}

void CVornicDecimationUtilityBase::SetInstance(CVornicDecimationUtilityBase* utility)
{
	instance = utility;
}

} // namespace Vornic
