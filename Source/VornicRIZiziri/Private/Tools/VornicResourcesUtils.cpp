#include "Tools/VornicResourcesUtils.h"

AVornicResourcesUtils::AVornicResourcesUtils()
{
	bReplicates = true;
}
