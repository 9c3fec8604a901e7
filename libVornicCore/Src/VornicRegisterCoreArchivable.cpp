#include "VornicArchivableFactory.h"

#include "Vornic3DVertex.h"
#include "VornicActionKinds.h"
#include "VornicBasicPathArc.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicBasicShape.h"
#include "VornicDesignerDocument.h"
#include "VornicDimensions.h"
#include "VornicTextAnnotation.h"
#include "VornicLightBakeData.h"
#include "VornicLoop.h"
#include "VornicLoops.h"
#include "VornicReferencedMediaManager.h"
#include "VornicSolidHint.h"
#include "VornicSceneNodeQuery.h"
#include "VornicMorphingTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicSplatData.h"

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
	factory->RegisterArchivableCreator(CVornicString(L"CVornic360ImageData"), &CVornicArchivableRegistration<CVornic360ImageData>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicPathLineSegment"), &CVornicArchivableRegistration<CVornicBasicPathLineSegment>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicPathArc"), &CVornicArchivableRegistration<CVornicBasicPathArc>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBasicPathComposite"), &CVornicArchivableRegistration<CVornicBasicPathComposite>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicBsplinePath"), &CVornicArchivableRegistration<CVornicBsplinePath>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicCircularPath"), &CVornicArchivableRegistration<CVornicCircularPath>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicLinearDimension"), &CVornicArchivableRegistration<CVornicLinearDimension>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicRadialDimension"), &CVornicArchivableRegistration<CVornicRadialDimension>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicAngularDimension"), &CVornicArchivableRegistration<CVornicAngularDimension>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicOrdinateDimension"), &CVornicArchivableRegistration<CVornicOrdinateDimension>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicTextAnnotation"), &CVornicArchivableRegistration<CVornicTextAnnotation>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicGeometricalAnnotation"), &CVornicArchivableRegistration<CVornicGeometricalAnnotation>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerDocument"), &CVornicArchivableRegistration<CVornicDesignerDocument>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerComponent"), &CVornicArchivableRegistration<CVornicDesignerComponent>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerColoredComponent"), &CVornicArchivableRegistration<CVornicDesignerColoredComponent>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerText"), &CVornicArchivableRegistration<CVornicDesignerText>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerLabel"), &CVornicArchivableRegistration<CVornicDesignerLabel>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerLink"), &CVornicArchivableRegistration<CVornicDesignerLink>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerRect"), &CVornicArchivableRegistration<CVornicDesignerRect>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerLine"), &CVornicArchivableRegistration<CVornicDesignerLine>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerImage"), &CVornicArchivableRegistration<CVornicDesignerImage>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesigner3DArea"), &CVornicArchivableRegistration<CVornicDesigner3DArea>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicDesignerFormTextBox"), &CVornicArchivableRegistration<CVornicDesignerFormTextBox>::Create);
	// Morphing tables, skinning tables and splat data are read into the active document.
	factory->RegisterArchivableCreator(CVornicString(L"CVornicMorphingTable"), &CVornicArchivableRegistration<CVornicMorphingTable, nullptr>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicRigGeometryTable"), &CVornicArchivableRegistration<CVornicRigGeometryTable, nullptr>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicSplatData"), &CVornicArchivableRegistration<CVornicSplatData, nullptr>::Create);
	// Clauses of scene-node queries.
	factory->RegisterArchivableCreator(CVornicString(L"CVornicSceneNodeQueryClause"), &CVornicArchivableRegistration<CVornicSceneNodeQueryClause>::Create);
	// Solid hints of scene nodes.
	factory->RegisterArchivableCreator(CVornicString(L"CVornicSolidAttributes"), &CVornicArchivableRegistration<CVornicSolidAttributes>::Create);
	factory->RegisterArchivableCreator(CVornicString(L"CVornicSolidHint"), &CVornicArchivableRegistration<CVornicSolidHint>::Create);
	registerReferencedMediaArchivable();
	// Action kinds held by scene nodes and designer components.
	registerActionArchivable();
}

} // namespace Vornic
