#include "VornicArchivableFactory.h"

#include "Vornic3DVertex.h"
#include "VornicBasicShape.h"
#include "VornicLightBakeData.h"
#include "VornicLoop.h"
#include "VornicLoops.h"

namespace Vornic
{

// The class names are part of the .sim format: pointer records store them letter for letter.
// Classes join this list, in the format's registration order, as the library gains them.
void registerCoreArchivable()
{
	CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
	factory->RegisterArchivableCreator(CVornicString(L"CVornic3DVertex"), &CVornicArchivableRegistration<CVornic3DVertex>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicNormal"), &CVornicArchivableRegistration<CVornicNormal>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicLineGeometry"), &CVornicArchivableRegistration<CVornicBasicLineGeometry>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicLoop"), &CVornicArchivableRegistration<CVornicLoop>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicLoops"), &CVornicArchivableRegistration<CVornicLoops, true>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeBox"), &CVornicArchivableRegistration<CVornicBasicShapeBox>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeSphere"), &CVornicArchivableRegistration<CVornicBasicShapeSphere>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeCylinder"), &CVornicArchivableRegistration<CVornicBasicShapeCylinder>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapePlane"), &CVornicArchivableRegistration<CVornicBasicShapePlane>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeTorus"), &CVornicArchivableRegistration<CVornicBasicShapeTorus>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeCone"), &CVornicArchivableRegistration<CVornicBasicShapeCone>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapePyramid"), &CVornicArchivableRegistration<CVornicBasicShapePyramid>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicShapeRoundedBox"), &CVornicArchivableRegistration<CVornicBasicShapeRoundedBox>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicLightBakeData"), &CVornicArchivableRegistration<CVornicLightBakeData>::Create);
}

} // namespace Vornic
