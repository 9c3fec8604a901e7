// Every class's archive record against the versions at which the format changes it: each row is
// one gate (a class beginning to exist, a field beginning or ending), checked on both sides by what
// the record writes and by a write and read back at each side.

#include "../Foundation/MemoryArchive.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DVertex.h"
#include "VornicAction.h"
#include "VornicAnnotation.h"
#include "VornicArchivableFactory.h"
#include "VornicArchiveBase.h"
#include "VornicBasicAnnotation.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicBasicShapeObject.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeneralEntity.h"
#include "VornicGeneralID.h"
#include "VornicGeometry.h"
#include "VornicHelper.h"
#include "VornicHelperKinds.h"
#include "VornicLinePath.h"
#include "VornicMetaData.h"
#include "VornicMorphController.h"
#include "VornicPart.h"
#include "VornicPlane.h"
#include "VornicPolyLinesTable.h"
#include "VornicRenderingInfo.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSkeletonJoint.h"
#include "VornicStructureDescription.h"
#include "VornicTexture.h"
#include "VornicUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

using Codes = std::vector<unsigned int>;
constexpr unsigned int I = 64, B = 32, D = 16, S = 1;

// Takes the left side by value, so the named constants stay untouched while a row is joined up.
// Order matters, since the result is compared code by code. A bare braced list cannot be an
// operand in C++, hence the spelled-out Codes{...} in the sums below.
Codes operator+(Codes a, const Codes& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Repeats a whole group, not each code in it: Times(3, kColour) gives twelve D. A count of zero or
// less gives an empty list.
Codes Times(int n, const Codes& c)
{
	Codes out;
	for (int k = 0; k < n; ++k)
		out = out + c;
	return out;
}

const Codes kVertex = {D, D, D};
// A colour has the same codes as four separate numbers. Splitting a run of D into colours and
// numbers therefore helps the reader of a row, while the comparison sees just how many D stand in
// a row.
const Codes kColour = {D, D, D, D};
const Codes kId = {I, S, I};
// GUIDs and the geometry's general ID for its skinning table are written as one string, unlike
// kId, which takes three codes.
const Codes kUuid = {S};
const Codes kShaderHolder = {S, S, I};

// Texture layout by version: five codes before 10251, seven from it on, the two extra D being the
// U and V offsets. Records that embed textures grow at the same gate, so each material row must
// ask for the version it describes. Texture(10250) and Texture(10251) differ, Texture(10053) and
// Texture(10054) do not.
Codes Texture(unsigned int version)
{
	return version >= 10251 ? Codes{I, S, D, D, D, D, D} : Codes{I, S, D, D, D};
}

// The common material's generation of 12527: the remaining texture slots and the parameters.
Codes ParameterBlock()
{
	// The sum comes to 133 codes: ten textures of seven make 70, and the numbers, colours and two
	// bools make the other 63. The two B split the long run of D, so moving a number across one of
	// them changes the comparison.
	const Codes d = {D};
	return Times(10, Texture(12527)) + Times(3, d) + kColour + d + kColour + kColour + Times(5, d) + Codes{B} + d + Codes{B} +
		Times(6, d) + d + kColour + Times(3, d) + kColour + Times(3, d) + kColour + Times(4, d) + kColour + d + kColour + d;
}

// The general material's whole record at one version, before the shader holder.
Codes GeneralMaterialBefore10251()
{
	// Uses the five-code texture, which gives 39 codes: six D-only groups around three textures.
	// It must stay in step with the last version below the gate, 10250, because the row passes it
	// as the run to be removed.
	const Codes t = Texture(10250);
	return Times(4, kColour) + Codes{D} + kColour + Codes{D} + t + t + Codes{D} + t + Codes{D};
}

// The 58 codes that take the place of the 39 above. Fields change their order here as well as
// their number: the record now opens with three textures instead of four colours. No small
// insertion describes that, so the row swaps the whole stretch as one run. The closing three
// colours, texture and number form the same sequence that the 12527 row later takes out.
Codes GeneralMaterialAt10251()
{
	const Codes t = Texture(10251);
	return t + t + t + kColour + Codes{D} + kColour + t + Codes{D} + Times(3, kColour) + t + Codes{D};
}

// The base rendering record on its own (the base leaves its type to the kinds).
class RenderingInfo : public CVornicRenderingInfo
{
public:
	CVornicString Type() override { return CVornicString(L"Test"); }
};

// The payload every annotation kind shares, on its own (the base leaves copying to the kinds).
class BasicAnnotation : public CVornicBasicAnnotation
{
public:
	// Copies through the implicit copy constructor and hands back a raw pointer from new, so the
	// receiver has to take ownership.
	CVornicBasicAnnotation* CreateCopy() override { return new BasicAnnotation(*this); }
};

// One document shared by all stored objects. It is created on the first call, which happens when a
// maker runs and not while the table is built, and it lives until the process ends. Objects made
// for earlier gates stay in it while later ones are tested.
CVornicDocument* Document()
{
	static CVornicDocument* document = CVornicDocument::Create(true);
	return document;
}

// An object to archive; objects stored in the test document belong to it.
using Object = std::shared_ptr<CVornicArchivable>;
using Make = std::function<Object()>;

// Returns a maker instead of an object, because a gate needs several instances: one to write from
// and a fresh one for each read back. The lambda keeps the bare pointer, so the name must outlive
// it, as a string literal does. The factory must know the class by the time the maker runs, which
// SetUp arranges.
Make Registered(const wchar_t* name)
{
	return [name] {
		CVornicString text(name);
		return Object(CVornicArchivableFactory::GetInstance()->CreateArchivable(text));
	};
}

// For classes with a default constructor that no document has to hold. The shared pointer is built
// from a T*, so it also deletes through T*.
template <typename T>
Make New()
{
	return [] { return Object(new T()); };
}

// The document owns what Create stores in it, so the shared pointer gets a deleter that does
// nothing. With the default one, dropping the last Object would free something the document still
// holds.
template <typename T>
Make Stored()
{
	return [] { return Object(T::Create(Document()), [](CVornicArchivable*) {}); };
}

// Picks the set of checks the test applies to the records on the two sides of a gate. Begins also
// turns on the pointer record checks for classes the factory can name.
enum class Change
{
	Begins, // the class writes nothing below the version and exists from it
	Layout, // the fields in `removed` give way to those in `added`
	Reading, // only what a reader takes changes: unwritten bools read and dropped
	Values, // the layout stays; what `travelled` checks is carried from the version on
};

// One row of the table. It is an aggregate filled by position, so the order of the members is part
// of how rows are written: a new member belongs at the end, with a default. A row of just a label,
// a maker and a version means Change::Begins with nothing else to check.
struct Gate
{
	const char* what;
	Make make;
	unsigned int version;
	Change change = Change::Begins;
	Codes removed = {};
	Codes added = {};
	// Runs once on the object that is written, before any record is taken. The fresh object of a
	// read back is left unprepared, so whatever is found there came through the archive.
	std::function<void(CVornicArchivable&)> prepare = nullptr;
	// Asked of the object read back. It has to answer false below the version and true at it; a
	// condition that already holds on a fresh object would fail the lower side.
	std::function<bool(CVornicArchivable&)> travelled = nullptr;
	// Bools a reader takes at a version that no writer writes.
	unsigned int (*unwrittenReads)(unsigned int) = nullptr;
	// Below this version a base part reads an older layout than writers write (an entity's name
	// after its ID before 10022, a 3D object's portal flag from 10311), so no read back is tried.
	unsigned int readsBackFrom = 0;

	// Works on a copy and returns it, so it can be chained onto a temporary row inside the table's
	// initializer list. The function given returns a count of bools for a version, and RoundTrip
	// adds one zero byte for each.
	Gate Reads(unsigned int (*reads)(unsigned int)) const
	{
		Gate copy = *this;
		copy.unwrittenReads = reads;
		return copy;
	}
	// Skips round trips at versions below the one given; the checks on what is written still run.
	// For a gate at 10000 with 10022 given here, both 9999 and 10000 are skipped, so such a row is
	// checked by its written codes and, where the factory names the class, its pointer record.
	Gate ReadsBackFrom(unsigned int version) const
	{
		Gate copy = *this;
		copy.readsBackFrom = version;
		return copy;
	}
};

// Shorthand for a Layout row. An empty `removed` means the fields are inserted, an empty `added`
// would mean they simply end, and both filled means one run replaces another.
Gate Fields(const char* what, Make make, unsigned int version, Codes removed, Codes added,
	std::function<void(CVornicArchivable&)> prepare = nullptr)
{
	return Gate{what, std::move(make), version, Change::Layout, std::move(removed), std::move(added), std::move(prepare)};
}

// The codes of the fields the object writes at this version. The description is owned here and
// freed on return, so the codes are handed back by value.
Codes Written(CVornicArchivable& object, unsigned int version)
{
	std::unique_ptr<CVornicStructureDescription> description(CVornicStructureDescription::StructureDescription(&object, version));
	return description->Codes();
}

// True when `after` is `before` with one run `removed` replaced by `added`.
bool OneRunReplaced(const Codes& before, const Codes& removed, const Codes& after, const Codes& added)
{
	// The parts outside the run must be equally long on both sides. The sizes are unsigned, so
	// `removed` is checked to fit before it is subtracted, and a wrapped difference for `after` is
	// still turned down by the last test. Passing all three keeps every range in the loop below
	// inside its vector.
	if (before.size() < removed.size() || before.size() - removed.size() != after.size() - added.size() ||
		after.size() < added.size())
		return false;
	// Tries each place the run could start, the very end included, which an insertion after the
	// last field needs. Example: before D D, nothing removed, B added, after D B D. At k = 0 the B
	// does not match the first D; at k = 1 the leading D, the B and the trailing D all match.
	for (size_t k = 0; k + removed.size() <= before.size(); ++k)
	{
		// If the first k codes already differ, any later start would include the same difference,
		// so the search can stop.
		if (!std::equal(before.begin(), before.begin() + k, after.begin()))
			return false;
		// The removed run, the added run and everything behind them must match at the same k. That
		// is what makes a second, unrelated change elsewhere in the record fail the row.
		if (std::equal(removed.begin(), removed.end(), before.begin() + k) && std::equal(added.begin(), added.end(), after.begin() + k) &&
			std::equal(before.begin() + k + removed.size(), before.end(), after.begin() + k + added.size()))
			return true;
	}
	return false;
}

// Makes the codes readable in failure messages: I, S, D, D, D becomes ISDDD. A value outside the
// four known codes shows as a question mark.
std::string Text(const Codes& codes)
{
	std::string out;
	for (unsigned int code : codes)
		out += (code == I ? "I" : code == B ? "B" : code == D ? "D" : code == S ? "S" : "?");
	return out;
}

// The iPad rendering record's bools that a reader takes and no writer writes.
unsigned int IPadUnwrittenReads(unsigned int version)
{
	// The class begins at 10236 and writes nothing before. Without this exit the first term below
	// would count one bool at 10235, and RoundTrip would add a byte to an empty record.
	if (version < 10236)
		return 0;
	// One bool from 10236 to 10314 and a second from 10247 to 10314. This gives 1 at 10246, 2 at
	// 10247, 2 at 10314 and 0 at 10315.
	return (version <= 10314 ? 1 : 0) + (version >= 10247 && version <= 10314 ? 1 : 0);
}

// Building the table runs no maker, so it needs neither the factory nor the document. Each version
// is the first one with the new behaviour, and the test takes the one before it as the other side.
// Where several gates belong to one class, a row describes just the step at its own version, not
// the whole record.
std::vector<Gate> Gates()
{
	const Codes d = {D};
	return {
		// Classes named by the pointer records.
		{"3D vertex", Registered(L"CVornic3DVertex"), 10000},
		{"normal", Registered(L"CVornicNormal"), 10000},
		{"loop", Registered(L"CVornicLoop"), 10000},
		{"loop set", Registered(L"CVornicLoops"), 10000},
		{"line geometry", Registered(L"CVornicBasicLineGeometry"), 10000},
		{"animation play", Registered(L"CVornicActionAnimationPlay"), 10217},
		{"animation stop", Registered(L"CVornicActionAnimationStop"), 10217},
		{"annotation script", Registered(L"CVornicActionAnnot3DScript"), 10217},
		{"message box", Registered(L"CVornicActionMessageBox"), 10217},
		{"scene state action", Registered(L"CVornicActionSceneState"), 10217},
		{"URL action", Registered(L"CVornicActionUrl"), 10217},
		{"multi action", Registered(L"CVornicActionMultiAction"), 10229},
		{"prepopulate form text box", Registered(L"CVornicActionPrepopulateFormTextBox"), 11002},
		{"play sequence", Registered(L"CVornicActionPlaySequence"), 11009},
		{"sound action", Registered(L"CVornicActionSound"), 11009},
		{"apply camera", Registered(L"CVornicActionApplyCamera"), 12202},
		{"video action", Registered(L"CVornicActionVideo"), 12304},
		{"import model", Registered(L"CVornicActionImportModel"), 12305},
		{"load scene", Registered(L"CVornicActionLoadScene"), 12305},
		{"angular dimension", Registered(L"CVornicAngularDimension"), 10203},
		{"linear dimension", Registered(L"CVornicLinearDimension"), 10203},
		{"ordinate dimension", Registered(L"CVornicOrdinateDimension"), 10203},
		{"radial dimension", Registered(L"CVornicRadialDimension"), 10203},
		{"text annotation", Registered(L"CVornicTextAnnotation"), 10203},
		{"geometrical annotation", Registered(L"CVornicGeometricalAnnotation"), 10215},
		{"B-spline path", Registered(L"CVornicBsplinePath"), 10221},
		{"circular path", Registered(L"CVornicCircularPath"), 10221},
		{"line segment", Registered(L"CVornicBasicPathLineSegment"), 11000},
		{"arc", Registered(L"CVornicBasicPathArc"), 11000},
		{"composite path", Registered(L"CVornicBasicPathComposite"), 11000},
		{"designer document", Registered(L"CVornicDesignerDocument"), 10234},
		{"designer component", Registered(L"CVornicDesignerComponent"), 10234},
		{"designer coloured component", Registered(L"CVornicDesignerColoredComponent"), 10234},
		{"designer text", Registered(L"CVornicDesignerText"), 10234},
		{"designer label", Registered(L"CVornicDesignerLabel"), 10234},
		{"designer link", Registered(L"CVornicDesignerLink"), 10234},
		{"designer rect", Registered(L"CVornicDesignerRect"), 10234},
		{"designer line", Registered(L"CVornicDesignerLine"), 10234},
		{"designer image", Registered(L"CVornicDesignerImage"), 10234},
		{"designer 3D area", Registered(L"CVornicDesigner3DArea"), 10234},
		{"designer form text box", Registered(L"CVornicDesignerFormTextBox"), 10234},
		{"solid attributes", Registered(L"CVornicSolidAttributes"), 10260},
		{"solid hint", Registered(L"CVornicSolidHint"), 10260},
		{"box shape", Registered(L"CVornicBasicShapeBox"), 10303},
		{"sphere shape", Registered(L"CVornicBasicShapeSphere"), 10303},
		{"cylinder shape", Registered(L"CVornicBasicShapeCylinder"), 10303},
		{"cone shape", Registered(L"CVornicBasicShapeCone"), 10303},
		{"pyramid shape", Registered(L"CVornicBasicShapePyramid"), 10303},
		{"plane shape", Registered(L"CVornicBasicShapePlane"), 10413},
		{"torus shape", Registered(L"CVornicBasicShapeTorus"), 13055},
		{"rounded box shape", Registered(L"CVornicBasicShapeRoundedBox"), 13055},
		{"light bake data", Registered(L"CVornicLightBakeData"), 12001},
		{"360 image data", Registered(L"CVornic360ImageData"), 12200},
		{"skinning table", Registered(L"CVornicRigGeometryTable"), 12500},
		{"scene node query clause", Registered(L"CVornicSceneNodeQueryClause"), 12521},
		{"morphing table", Registered(L"CVornicMorphingTable"), 13003},
		{"add-on file", Registered(L"CVornicReferencedAddonsFile"), 13043},
		{"splat data", Registered(L"CVornicSplatData"), 13053},
		// Embedded records and entities.
		{"action holder", New<CVornicAction>(), 10217},
		{"length unit", New<CVornicUnit>(), 10203},
		{"general ID", New<CVornicGeneralID>(), 10260},
		{"metadata", New<CVornicMetaData>(), 10214},
		{"texture", New<CVornicTexture>(), 10000},
		{"annotation plane", New<CVornicPlane>(), 10200},
		{"annotation style", New<CVornicAnnotationStyle>(), 10200},
		{"basic annotation payload", New<BasicAnnotation>(), 10200},
		{"general entity", [] { return Object(new CVornicGeneralEntity(nullptr)); }, 10260},
		{"general material", New<CVornicBasicGeneralMaterial>(), 10000},
		{"rendering information", New<RenderingInfo>(), 10000},
		Gate{"iPad rendering information", New<CVornicRenderingInfoIPad>(), 10236}.Reads(IPadUnwrittenReads),
		{"physics parameters", New<CVornicPhysicsParameters>(), 10313},
		{"3D point helper", New<CVornicHelper3DPoint>(), 10000},
		{"XYZ axes helper", New<CVornicHelperXYZAxes>(), 10000},
		{"light sphere helper", New<CVornicHelperLightSphere>(), 10000},
		{"direction helper", New<CVornicHelperDirection>(), 10000},
		{"arrow helper", New<CVornicHelperArrow>(), 10000},
		{"rect helper", New<CVornicHelperRect>(), 10000},
		{"circle helper", New<CVornicHelperCircle>(), 10000},
		{"annotation", Stored<CVornicAnnotation>(), 10200},
		Gate{"geometry", Stored<CVornicGeometry>(), 10000}.ReadsBackFrom(10022),
		Gate{"2D geometry", Stored<CVornic2DGeometry>(), 10000}.ReadsBackFrom(10022),
		Gate{"B-spline", Stored<CVornicBSpline>(), 10000}.ReadsBackFrom(10022),
		{"polyline table", Stored<CVornicPolyLinesTable>(), 10219},
		Gate{"shape object", Stored<CVornicBasicShapeObject>(), 10303}.ReadsBackFrom(10311),
		{"line path", Stored<CVornicLinePath>(), 11000},
		{"skeleton joint", Stored<CVornicSkeletonJoint>(), 12500},
		{"scene node query", Stored<CVornicSceneNodeQuery>(), 12521},
		{"morph controller", Stored<CVornicMorphController>(), 13003},
		// Fields with gates of their own.
		Fields("texture: U and V offsets", New<CVornicTexture>(), 10251, {}, {D, D}),
		Fields("annotation style: text base size, text size fixed", New<CVornicAnnotationStyle>(), 11004, {}, {D, B}),
		Fields("arrow helper: start, end, diameter, alpha, depth test", New<CVornicHelperArrow>(), 10034, {}, kVertex + kVertex + Codes{D, D, B}),
		Fields("arrow helper: pixel size", New<CVornicHelperArrow>(), 10244, {}, d),
		Fields("arrow helper: with ring", New<CVornicHelperArrow>(), 10306, {}, {B}),
		Fields("rect helper: plane normal, width, alpha", New<CVornicHelperRect>(), 10056, {}, kVertex + Codes{D, D}),
		Fields("circle helper: centre, normal, radius", New<CVornicHelperCircle>(), 10083, {}, kVertex + kVertex + d),
		Fields("animation play: full animation", Registered(L"CVornicActionAnimationPlay"), 10304, {}, {B}),
		Fields("play sequence: sequence GUID", Registered(L"CVornicActionPlaySequence"), 11017, {}, kUuid),
		Fields("play sequence: start active", Registered(L"CVornicActionPlaySequence"), 12004, {}, {B}),
		Fields("scene state action: scene-state GUID", Registered(L"CVornicActionSceneState"), 11017, {}, kUuid),
		Fields("sound action: start active", Registered(L"CVornicActionSound"), 12004, {}, {B}),
		Fields("URL action: local HTML path", Registered(L"CVornicActionUrl"), 10305, {}, {S}),
		Fields("URL action: startup HTML file", Registered(L"CVornicActionUrl"), 10311, {}, {S}),
		Fields("metadata: categories in place of one name-value map", New<CVornicMetaData>(), 10218, {I, S, S}, {I, S, I, S, S, S},
			[](CVornicArchivable& o) {
				// The row's codes, I S S turning into I S I S S S, are those of metadata holding
				// this single value. Storing another one here means changing both lists.
				static_cast<CVornicMetaData&>(o).SetValue(CVornicString(L"v"), CVornicString(L"k"), CVornicString(L""), CVornicString(L""));
			}),
		Fields("solid attributes: second number", Registered(L"CVornicSolidAttributes"), 10302, {}, d),
		Fields("solid hint: second number of its attributes", Registered(L"CVornicSolidHint"), 10302, {}, d),
		Fields("solid hint: ID list", Registered(L"CVornicSolidHint"), 10312, {}, {I}),
		Fields("physics parameters: speed limit", New<CVornicPhysicsParameters>(), 10318, {}, {B, D}),
		Fields("physics parameters: ground plane", New<CVornicPhysicsParameters>(), 10400, {}, {B}),
		Fields("physics parameters: damping", New<CVornicPhysicsParameters>(), 10408, {}, {B}),
		Fields("B-spline path: tangents and their flags", Registered(L"CVornicBsplinePath"), 11003, {}, {I, I}),
		Fields("B-spline: the path as a pointer record in place of points and closed flag", Stored<CVornicBSpline>(), 10221, {I, B},
			// presence, class name, payload flag (no description before 10239), control points, closed
			{B, S, B, I, B}),
		Fields("geometry: polyline-table ID", Stored<CVornicGeometry>(), 10219, {}, kId),
		Fields("geometry: skinning table general ID", Stored<CVornicGeometry>(), 12500, {}, kUuid),
		Fields("2D geometry: the shape as a pointer record in place of its class name", Stored<CVornic2DGeometry>(), 10204, {S}, {B}),
		Fields("rendering information: obsolete block", New<RenderingInfo>(), 10046, {}, {I, I, S, I, I, D, B, B, B, B, B}),
		Fields("rendering information: obsolete bool", New<RenderingInfo>(), 10052, {}, {B}),
		Fields("rendering information: predefined dimensions index", New<RenderingInfo>(), 10067, {}, {I}),
		Fields("rendering information: second obsolete bool", New<RenderingInfo>(), 10069, {}, {B}),
		Fields("rendering information: obsolete fields end, preview ratio", New<RenderingInfo>(), 10072,
			Codes{I, I, S, I, I, D, B, B, B, B, B} + Codes{B, I, B}, {I, D}),
		Fields("rendering information: read-only, display name, preview image", New<RenderingInfo>(), 10242, {}, {B, S, S}),
		Fields("iPad rendering information: background and an obsolete bool", New<CVornicRenderingInfoIPad>(), 10240, {},
			kColour + Codes{S, B, B})
			.Reads(IPadUnwrittenReads),
		Fields("iPad rendering information: opaque", New<CVornicRenderingInfoIPad>(), 10241, {}, {B}).Reads(IPadUnwrittenReads),
		Fields("iPad rendering information: light power multiplier", New<CVornicRenderingInfoIPad>(), 10243, {}, d).Reads(IPadUnwrittenReads),
		Fields("iPad rendering information: export annotations and polylines", New<CVornicRenderingInfoIPad>(), 10246, {}, {B, B}).Reads(IPadUnwrittenReads),
		Gate{"iPad rendering information: a second bool read and dropped", New<CVornicRenderingInfoIPad>(), 10247, Change::Reading}.Reads(IPadUnwrittenReads),
		Fields("iPad rendering information: fill mode in place of the obsolete bool", New<CVornicRenderingInfoIPad>(), 10248, {B}, {I}).Reads(IPadUnwrittenReads),
		Fields("iPad rendering information: play animation at start", New<CVornicRenderingInfoIPad>(), 10315, {}, {B}).Reads(IPadUnwrittenReads),
		Fields("general material: shader holder", New<CVornicBasicGeneralMaterial>(), 10017, {}, kShaderHolder),
		Fields("general material: reflection map and reflectivity", New<CVornicBasicGeneralMaterial>(), 10053, {}, Texture(10053) + d),
		Fields("general material: bump map and strength in place of an unused int", New<CVornicBasicGeneralMaterial>(), 10054,
			Codes{I} + Texture(10053) + Texture(10053) + d, Texture(10054) + Texture(10054) + d + Texture(10054) + d),
		Fields("general material: edge colour and thickness", New<CVornicBasicGeneralMaterial>(), 10073, {}, kColour + d),
		Fields("general material: the common layout", New<CVornicBasicGeneralMaterial>(), 10251, GeneralMaterialBefore10251(),
			GeneralMaterialAt10251()),
		Fields("common material: density, restitution, static friction", New<CVornicBasicGeneralMaterial>(), 10260, {}, {D, D, D}),
		Fields("common material: bump and normal map strengths", New<CVornicBasicGeneralMaterial>(), 10263, {}, {D, D}),
		{"common material: disabled slots travel", New<CVornicBasicGeneralMaterial>(), 10317, Change::Values, {}, {},
			[](CVornicArchivable& o) {
				auto& m = static_cast<CVornicBasicGeneralMaterial&>(o);
				// The file name is set first and the slot switched off afterwards, which leaves a
				// disabled slot that still has something to lose.
				m.SetTexture(CVornicString(L"bump.png"), eTextureType_BUMP);
				m.SetEnabled(eTextureType_BUMP, false);
			},
			[](CVornicArchivable& o) {
				// At 10316 the name must be missing from the object read back, and at 10317 it
				// must be there. The written codes are the same at both versions, so this check is
				// what tells the two sides apart.
				return static_cast<CVornicBasicGeneralMaterial&>(o).Slot(eTextureType_BUMP)->Filename() == CVornicString(L"bump.png");
			}},
		Fields("common material: light depth cap", New<CVornicBasicGeneralMaterial>(), 12000, {}, {B}),
		Fields("common material: displacement map", New<CVornicBasicGeneralMaterial>(), 12300, {}, Texture(12300)),
		Fields("common material: parameters in place of the general material's legacy colours", New<CVornicBasicGeneralMaterial>(), 12527,
			Times(3, kColour) + Texture(12526) + d, ParameterBlock()),
	};
}

class ArchiveGates : public ::testing::Test
{
protected:
	// Registration has to come before the makers run, since Registered asks the factory for
	// classes by name. The container's version is shared by the whole process and RoundTrip
	// overwrites it, so the value found here is kept for TearDown.
	void SetUp() override
	{
		registerCoreArchivable();
		m_lastRead = CVornicDocumentsContainer::DocumentsContainer()->VersionOfLastSimFileReadFromArchive();
	}
	// Runs after a failed ASSERT too, so tests that follow see the version they would have seen
	// without this one.
	void TearDown() override { CVornicDocumentsContainer::DocumentsContainer()->SetVersionOfLastSimFileReadFromArchive(m_lastRead); }

	// Writes the object at the version and reads it back into a fresh one, which must take the
	// whole record.
	static Object RoundTrip(const Gate& gate, CVornicArchivable& object, unsigned int version)
	{
		MemoryArchive writer(false);
		writer.SetVersion(version);
		// EXPECT is used in these helpers because GoogleTest's ASSERT macros compile only in
		// functions that return void.
		EXPECT_TRUE(object.ArchiveReadWrite(writer));
		std::vector<uint8_t> bytes = writer.Bytes();
		// Adds the bools that the reader takes and no writer produces, as zero bytes at the end.
		// At 10247 the reader wants two bytes more than were written and would otherwise run out
		// of data.
		if (gate.unwrittenReads)
			bytes.insert(bytes.end(), gate.unwrittenReads(version), 0);
		Object fresh = gate.make();
		// Set before reading, so that the container and the reader's own version name the same
		// format. It stays set after the call, until the next round trip or TearDown.
		CVornicDocumentsContainer::DocumentsContainer()->SetVersionOfLastSimFileReadFromArchive(version);
		MemoryArchive reader(true, bytes);
		reader.SetVersion(version);
		EXPECT_TRUE(fresh->ArchiveReadWrite(reader));
		// Bytes left over mean the reader took a shorter layout than the writer wrote, which a
		// successful return alone would not show. Below the gate of a class that begins there,
		// both sides handle an empty record.
		EXPECT_EQ(reader.RemainingBytes(), 0u);
		return fresh;
	}

	// The pointer record: its payload flag, and what reading it back gives.
	static CVornicArchivable* PointerRecord(CVornicArchivable& object, unsigned int version, bool& payload)
	{
		// `payload` is an output, filled in by the writing call, and it is compared with the flag
		// the reader finds. The object returned was created by the reader and is passed on as a
		// raw pointer, so the caller must take it over; it can be null.
		MemoryArchive writer(false);
		writer.SetVersion(version);
		// The same call serves both directions and hands its result back through this argument
		// when reading, so writing needs a named pointer as well.
		CVornicArchivable* pointer = &object;
		EXPECT_TRUE(writer.ReadWriteArchivablePointer(pointer, payload));
		MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(version);
		CVornicArchivable* back = nullptr;
		bool flag = false;
		EXPECT_TRUE(reader.ReadWriteArchivablePointer(back, flag));
		EXPECT_EQ(flag, payload);
		EXPECT_EQ(reader.RemainingBytes(), 0u);
		return back;
	}

	unsigned int m_lastRead = 0;
};

} // namespace

TEST_F(ArchiveGates, EveryRecordChangesAtItsGateAndReadsBackOnBothSides)
{
	// The rows share one test body. A failed EXPECT lets the loop go on to the next gate, while a
	// failed ASSERT ends the test and leaves the remaining rows unchecked.
	for (const Gate& gate : Gates())
	{
		SCOPED_TRACE(std::string(gate.what) + " at " + std::to_string(gate.version));
		Object object = gate.make();
		ASSERT_NE(object, nullptr);
		if (gate.prepare)
			gate.prepare(*object);
		// Unsigned, so a gate's version must be at least 1. The lowest in the table is 10000,
		// tested against 9999.
		const unsigned int below = gate.version - 1;
		// Both records come from the same object after `prepare`, so a difference between them is
		// due to the version alone.
		const Codes before = Written(*object, below);
		const Codes after = Written(*object, gate.version);
		const bool supportedBefore = CVornicArchiveBase::IsSupportedByVersion(object.get(), below);
		EXPECT_TRUE(CVornicArchiveBase::IsSupportedByVersion(object.get(), gate.version));
		switch (gate.change)
		{
		case Change::Begins:
			EXPECT_FALSE(supportedBefore);
			EXPECT_TRUE(before.empty()) << Text(before);
			break;
		case Change::Layout:
			// The class must exist on both sides here. Otherwise the lower record would be empty
			// and the gate would be a Begins.
			EXPECT_TRUE(supportedBefore);
			EXPECT_TRUE(OneRunReplaced(before, gate.removed, after, gate.added))
				<< Text(before) << " -> " << Text(after) << ", expected " << Text(gate.removed) << " -> " << Text(gate.added);
			break;
		case Change::Reading:
			// The writer's side does not move at such a gate, so the change has to show in the
			// number of bools read: 1 at 10246 and 2 at 10247 for the iPad row.
			EXPECT_EQ(before, after);
			// Must be an ASSERT, since the next line calls through the pointer.
			ASSERT_NE(gate.unwrittenReads, nullptr);
			EXPECT_NE(gate.unwrittenReads(below), gate.unwrittenReads(gate.version));
			break;
		case Change::Values:
			// Equal codes just show that the layout held still; the `travelled` check after the
			// round trips below covers the values.
			EXPECT_EQ(before, after);
			break;
		}
		for (const unsigned int version : {below, gate.version})
		{
			if (version < gate.readsBackFrom)
				continue;
			SCOPED_TRACE("round trip at " + std::to_string(version));
			Object back = RoundTrip(gate, *object, version);
			if (gate.travelled)
			{
				// One comparison covers both sides: false is expected at the version below, true
				// at the gate itself.
				EXPECT_EQ(gate.travelled(*back), version >= gate.version);
			}
		}
		// Pointer records name the class they hold, so this part is for classes to which the
		// factory gives a type name. Embedded records without one are passed over.
		if (gate.change == Change::Begins && !CVornicArchivableFactory::GetInstance()->TypeOf(object.get()).IsEmpty())
		{
			// Below its gate a class's pointer record carries no payload and reads back as nothing.
			bool payload = true;
			// The flag starts out true, so finding it false afterwards shows that the call cleared
			// it.
			EXPECT_EQ(PointerRecord(*object, below, payload), nullptr);
			EXPECT_FALSE(payload);
			// Takes ownership of the object the reader created, so it is freed at the end of the
			// block even if a check fails.
			std::unique_ptr<CVornicArchivable> back(PointerRecord(*object, gate.version, payload));
			EXPECT_TRUE(payload);
			ASSERT_NE(back, nullptr);
			// The factory's names are compared because both pointers have the base type; this
			// shows that the reader built the class that was written and not another one.
			EXPECT_EQ(CVornicArchivableFactory::GetInstance()->TypeOf(back.get()), CVornicArchivableFactory::GetInstance()->TypeOf(object.get()));
		}
	}
}
