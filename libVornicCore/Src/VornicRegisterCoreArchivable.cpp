#include "VornicArchivableFactory.h"

namespace Vornic
{

// The class names are part of the .sim format: pointer records store them letter for letter.
// Classes join this list, in the format's registration order, as the library gains them.
void registerCoreArchivable()
{
	[[maybe_unused]] CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
}

} // namespace Vornic
