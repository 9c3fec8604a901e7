/*
 * Tells the archivable factory which creator belongs to which stored class name, for the core
 * classes of the library. All the knowledge sits in one constant table of name and creator pairs;
 * registerCoreArchivable walks it from top to bottom and hands each pair to the factory. Nothing
 * is created here: an object comes into being only when a creator is called later. The headers
 * bring in the classes that the table names as template arguments.
 */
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

namespace
{

// One row of the table: the name under which a class is stored and the function that makes an
// object of it. The compiler does not tie the two together, so a row pairing one class's name with
// another's creator would still build, and a record of the first class would then produce an
// object of the second. When adding or moving rows, check that both columns name the same class.
struct CoreArchivable
{
	// Points at a string literal, which lives as long as the program, so the table has nothing to
	// copy or free. It is text of the file format rather than a reflection of the C++ class: if a
	// class is renamed in the code, this text must stay as it is, or scenes already saved under
	// the old name would no longer find their creator.
	const wchar_t* name;
	CVornicArchivableCreator creator;
};

// The class names are part of the .sim format: pointer records store them letter for letter, and
// they are registered in the format's order. Morphing tables, skinning tables and splat data are
// made without a document (they are read into the active one).
const CoreArchivable kCoreArchivables[] = {
		{L"CVornic3DVertex", &CVornicArchivableRegistration<CVornic3DVertex>::Create},
		{L"CVornicNormal", &CVornicArchivableRegistration<CVornicNormal>::Create},
		{L"CVornicActionAnimationPlay", &CVornicArchivableRegistration<CVornicActionAnimationPlay, true, 0, 0>::Create},
		{L"CVornicActionAnimationStop", &CVornicArchivableRegistration<CVornicActionAnimationStop>::Create},
		{L"CVornicActionAnnot3DScript", &CVornicArchivableRegistration<CVornicActionAnnot3DScript>::Create},
		{L"CVornicActionMessageBox", &CVornicArchivableRegistration<CVornicActionMessageBox>::Create},
		{L"CVornicActionMultiAction", &CVornicArchivableRegistration<CVornicActionMultiAction>::Create},
		{L"CVornicActionSceneState", &CVornicArchivableRegistration<CVornicActionSceneState, -1>::Create},
		{L"CVornicActionUrl", &CVornicArchivableRegistration<CVornicActionUrl>::Create},
		{L"CVornicAngularDimension", &CVornicArchivableRegistration<CVornicAngularDimension>::Create},
		{L"CVornicBasicLineGeometry", &CVornicArchivableRegistration<CVornicBasicLineGeometry>::Create},
		{L"CVornicBsplinePath", &CVornicArchivableRegistration<CVornicBsplinePath>::Create},
		{L"CVornicCircularPath", &CVornicArchivableRegistration<CVornicCircularPath>::Create},
		{L"CVornicGeometricalAnnotation", &CVornicArchivableRegistration<CVornicGeometricalAnnotation>::Create},
		{L"CVornicLinearDimension", &CVornicArchivableRegistration<CVornicLinearDimension>::Create},
		{L"CVornicLoop", &CVornicArchivableRegistration<CVornicLoop>::Create},
		{L"CVornicLoops", &CVornicArchivableRegistration<CVornicLoops, true>::Create},
		{L"CVornicOrdinateDimension", &CVornicArchivableRegistration<CVornicOrdinateDimension>::Create},
		{L"CVornicRadialDimension", &CVornicArchivableRegistration<CVornicRadialDimension>::Create},
		{L"CVornicTextAnnotation", &CVornicArchivableRegistration<CVornicTextAnnotation>::Create},
		{L"CVornicActionPrepopulateFormTextBox", &CVornicArchivableRegistration<CVornicActionPrepopulateFormTextBox>::Create},
		{L"CVornicActionApplyCamera", &CVornicArchivableRegistration<CVornicActionApplyCamera>::Create},
		{L"CVornicActionPlaySequence", &CVornicArchivableRegistration<CVornicActionPlaySequence>::Create},
		{L"CVornicActionSound", &CVornicArchivableRegistration<CVornicActionSound>::Create},
		{L"CVornicActionVideo", &CVornicArchivableRegistration<CVornicActionVideo>::Create},
		{L"CVornicActionLoadScene", &CVornicArchivableRegistration<CVornicActionLoadScene>::Create},
		{L"CVornicActionImportModel", &CVornicArchivableRegistration<CVornicActionImportModel>::Create},
		{L"CVornicDesignerDocument", &CVornicArchivableRegistration<CVornicDesignerDocument>::Create},
		{L"CVornicDesignerComponent", &CVornicArchivableRegistration<CVornicDesignerComponent>::Create},
		{L"CVornicDesignerColoredComponent", &CVornicArchivableRegistration<CVornicDesignerColoredComponent>::Create},
		{L"CVornicDesignerText", &CVornicArchivableRegistration<CVornicDesignerText>::Create},
		{L"CVornicDesignerLabel", &CVornicArchivableRegistration<CVornicDesignerLabel>::Create},
		{L"CVornicDesignerLink", &CVornicArchivableRegistration<CVornicDesignerLink>::Create},
		{L"CVornicDesignerRect", &CVornicArchivableRegistration<CVornicDesignerRect>::Create},
		{L"CVornicDesignerLine", &CVornicArchivableRegistration<CVornicDesignerLine>::Create},
		{L"CVornicDesignerImage", &CVornicArchivableRegistration<CVornicDesignerImage>::Create},
		{L"CVornicDesigner3DArea", &CVornicArchivableRegistration<CVornicDesigner3DArea>::Create},
		{L"CVornicDesignerFormTextBox", &CVornicArchivableRegistration<CVornicDesignerFormTextBox>::Create},
		{L"CVornicSolidAttributes", &CVornicArchivableRegistration<CVornicSolidAttributes>::Create},
		{L"CVornicSolidHint", &CVornicArchivableRegistration<CVornicSolidHint>::Create},
		{L"CVornicBasicShapeBox", &CVornicArchivableRegistration<CVornicBasicShapeBox>::Create},
		{L"CVornicBasicShapeSphere", &CVornicArchivableRegistration<CVornicBasicShapeSphere>::Create},
		{L"CVornicBasicShapeCylinder", &CVornicArchivableRegistration<CVornicBasicShapeCylinder>::Create},
		{L"CVornicBasicShapePlane", &CVornicArchivableRegistration<CVornicBasicShapePlane>::Create},
		{L"CVornicBasicShapeTorus", &CVornicArchivableRegistration<CVornicBasicShapeTorus>::Create},
		{L"CVornicBasicShapeCone", &CVornicArchivableRegistration<CVornicBasicShapeCone>::Create},
		{L"CVornicBasicShapePyramid", &CVornicArchivableRegistration<CVornicBasicShapePyramid>::Create},
		{L"CVornicBasicShapeRoundedBox", &CVornicArchivableRegistration<CVornicBasicShapeRoundedBox>::Create},
		{L"CVornicBasicPathLineSegment", &CVornicArchivableRegistration<CVornicBasicPathLineSegment>::Create},
		{L"CVornicBasicPathArc", &CVornicArchivableRegistration<CVornicBasicPathArc>::Create},
		{L"CVornicBasicPathComposite", &CVornicArchivableRegistration<CVornicBasicPathComposite>::Create},
		{L"CVornicLightBakeData", &CVornicArchivableRegistration<CVornicLightBakeData>::Create},
		{L"CVornic360ImageData", &CVornicArchivableRegistration<CVornic360ImageData>::Create},
		{L"CVornicRigGeometryTable", &CVornicArchivableRegistration<CVornicRigGeometryTable, nullptr>::Create},
		{L"CVornicSplatData", &CVornicArchivableRegistration<CVornicSplatData, nullptr>::Create},
		{L"CVornicSceneNodeQueryClause", &CVornicArchivableRegistration<CVornicSceneNodeQueryClause>::Create},
		{L"CVornicMorphingTable", &CVornicArchivableRegistration<CVornicMorphingTable, nullptr>::Create},
		{L"CVornicReferencedAddonsFile", &CVornicArchivableRegistration<CVornicReferencedAddonsFile>::Create},
};

} // namespace

// Until this has run, the factory has received none of the creators in the table from here, so it
// belongs before the reading of an archive whose pointer records name these classes. A new core
// class needs its header at the top and a row in the table, while the loop stays as it is. Of the
// media files only CVornicReferencedAddonsFile has a row: it is also a general entity with its own
// ArchiveReadWrite, which the sound and video file classes are not.
void registerCoreArchivable()
{
	// The factory is fetched once and used for all rows. The loop keeps the order of the table, so
	// CVornic3DVertex goes in first, CVornicNormal second and CVornicReferencedAddonsFile last;
	// sorting the table, for example by name, would change the order of registration.
	CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
	for (const CoreArchivable& entry : kCoreArchivables)
		factory->RegisterArchivableCreator(CVornicString(entry.name), entry.creator);
}

} // namespace Vornic
