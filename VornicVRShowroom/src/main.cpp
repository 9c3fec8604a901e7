#include <QtCore/QtGlobal>

#include "VornicBranding.h"
#include "VornicVRShowroomApplication.h"

namespace
{

// Every later branding lookup answers with the showroom's values.
const bool g_brandingDeclared = Vornic::CVornicBranding::setBrandingType(Vornic::CVornicBranding::TypeViewer);

} // namespace

int main(int argc, char** argv)
{
	(void)g_brandingDeclared;
	Q_INIT_RESOURCE(VornicCustomizedUI);
	return Vornic::RunShowroom(argc, argv);
}
