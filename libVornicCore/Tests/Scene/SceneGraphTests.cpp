#include "../Foundation/MemoryArchive.h"

#include "Vornic3DObject.h"
#include "VornicBasicCamera.h"
#include "VornicBasicLight.h"
#include "VornicBasicSceneState.h"
#include "VornicCamera.h"
#include "VornicDecal.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicLight.h"
#include "VornicLightBakeData.h"
#include "VornicNodePath.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

void ExpectNear(const CVornic3DVertex& a, const CVornic3DVertex& b, double tolerance = 1e-9)
{
	EXPECT_NEAR(a.X(), b.X(), tolerance);
	EXPECT_NEAR(a.Y(), b.Y(), tolerance);
	EXPECT_NEAR(a.Z(), b.Z(), tolerance);
}

TEST(BasicLight, FactoryAndPowerUnits)
{
	for (const wchar_t* name : {L"CVornicBasicPointLight", L"CVornicBasicSpotLight", L"CVornicBasicDirectionalLight", L"CVornicBasicAreaLight",
			 L"CVornicBasicSunLight"})
	{
		std::unique_ptr<CVornicBasicLight> light(CVornicBasicLight::CreateBasicLight(CVornicString(name)));
		ASSERT_NE(light, nullptr);
		EXPECT_EQ(light->LightType(), CVornicString(name));
		// Every unit is the exact inverse of itself.
		for (int unit = 0; unit <= 6; ++unit)
		{
			light->SetLightPower(37.5, static_cast<LightConverter>(unit));
			EXPECT_NEAR(light->LightPower(static_cast<LightConverter>(unit)), 37.5, 1e-9) << unit;
		}
	}
	EXPECT_EQ(CVornicBasicLight::CreateBasicLight(CVornicString(L"CVornicBasicLight")), nullptr);
	EXPECT_EQ(CVornicBasicLight::CreateBasicLight(CVornicString(L"cvornicbasicpointlight")), nullptr);

	CVornicBasicDirectionalLight directional;
	directional.SetLightPower(0, eLightConverter_6);
	EXPECT_EQ(directional.LightPower(eLightConverter_6), 0.0);
	directional.SetLightPower(20, eLightConverter_NONE);
	EXPECT_DOUBLE_EQ(directional.LightPower(eLightConverter_6), 0.9947999999999999 * 0.1 * 20 - 6.975);

	// The area light's own table: unit 1 from the stored power, unit 6 from unit 1.
	CVornicBasicAreaLight lamp;
	lamp.SetLightPower(2, eLightConverter_NONE);
	EXPECT_DOUBLE_EQ(lamp.LightPower(eLightConverter_1), 3.7498 * 2);
	EXPECT_DOUBLE_EQ(lamp.LightPower(eLightConverter_6), 0.014400768040962185 * 3.7498 * 2);

	CVornicBasicAreaLight area;
	area.SetIsPortal(true);
	area.SetLightPower(5, eLightConverter_1);
	EXPECT_EQ(area.LightPower(eLightConverter_3), 0.0);
	area.SetIsPortal(false);
	EXPECT_TRUE(area.IsPortal());

	CVornicBasicSpotLight spot;
	EXPECT_EQ(spot.DataMembersCount(), 4);
	EXPECT_EQ(CVornicBasicSunLight().DataMembersCount(), 0);
}

TEST(BasicLight, CopiesBlendsAndRecords)
{
	CVornicBasicSpotLight a;
	a.SetConstantAttenuation(3);
	a.SetBlend(0.2);
	a.SetLightColor(CVornicColor(0, 0, 0, 1));
	std::unique_ptr<CVornicBasicLight> copy(a.CreateCopy());
	EXPECT_EQ(copy->ConstantAttenuation(), 3.0); // copies keep the attenuations
	EXPECT_EQ(static_cast<CVornicBasicSpotLight*>(copy.get())->Blend(), 0.2);

	CVornicBasicSpotLight b;
	b.SetLightColor(CVornicColor(1, 1, 1, 1));
	b.SetBoundingBox(CVornicBoundingBox(CVornic3DVertex(-2, -2, -2), CVornic3DVertex(2, 2, 2)));
	b.SetBlend(0.6);
	std::unique_ptr<CVornicBasicLight> mid(a.Interpolate(&b, 0.5));
	ASSERT_NE(mid, nullptr);
	EXPECT_EQ(mid->LightColor(), CVornicColor(0.5, 0.5, 0.5, 1));
	EXPECT_NEAR(static_cast<CVornicBasicSpotLight*>(mid.get())->Blend(), 0.4, 1e-12);
	EXPECT_EQ(mid->BoundingBox().Max().X(), 2);
	CVornicBasicDirectionalLight directional;
	CVornicBasicSunLight sun;
	CVornicBasicAreaLight area;
	EXPECT_EQ(directional.Interpolate(&area, 0.5), nullptr);
	std::unique_ptr<CVornicBasicLight> toSun(directional.Interpolate(&sun, 0.5));
	EXPECT_EQ(toSun->LightType(), CVornicString(L"CVornicBasicDirectionalLight"));

	// Attenuations arrive from 10023, the shadow flag from 11011, the portal flag from 10311.
	CVornicBasicAreaLight stored;
	stored.SetLinearAttenuation(0.5);
	stored.SetCastShadows(false);
	stored.SetIsPortal(true);
	for (auto [version, attenuation, shadows, portal] :
		{std::tuple{13066u, 0.5, false, true}, {11000u, 0.5, true, true}, {10300u, 0.5, true, false}, {10022u, 0.0, true, false}})
	{
		MemoryArchive out(false);
		out.SetVersion(version);
		ASSERT_TRUE(stored.WriteIntoArchive(&out));
		std::vector<uint8_t> bytes = out.Bytes();
		if (version < 10311)
			bytes.pop_back(); // the portal flag is always written, read only from 10311
		MemoryArchive in(true, bytes);
		in.SetVersion(version);
		CVornicBasicAreaLight read;
		ASSERT_TRUE(read.ReadFromArchive(&in)) << version;
		EXPECT_EQ(read.LinearAttenuation(), attenuation) << version;
		EXPECT_EQ(read.CastShadows(), shadows) << version;
		EXPECT_EQ(read.IsPortal(), portal) << version;
	}
}

class SceneGraph : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* m_doc = nullptr;
};

TEST_F(SceneGraph, LightsAndTheirSources)
{
	CVornicLight* a = CVornicLight::Create(m_doc, CVornicString(L"CVornicBasicSpotLight"));
	CVornicLight* b = CVornicLight::Create(m_doc, CVornicString(L"CVornicBasicPointLight"));
	EXPECT_EQ(a->LightType(), CVornicString(L"CVornicBasicSpotLight"));
	EXPECT_EQ(a->Name().toStdString(), "Light-1");
	// A light of no known kind has no description and cannot be stored by kind.
	CVornicLight* unknown = CVornicLight::Create(m_doc, CVornicString(L"Nothing"));
	EXPECT_EQ(unknown->BasicLight(), nullptr);
	MemoryArchive nowhere(false);
	EXPECT_FALSE(unknown->WriteIntoArchive(&nowhere));

	std::vector<CVornicLightSource*> sources;
	for (int i = 0; i < 3; ++i)
	{
		sources.push_back(CVornicLightSource::Create(m_doc, true));
		sources.back()->SetLight(a);
	}
	sources[0]->SetLight(b);
	EXPECT_EQ(a->NumberOfLightSourcesReferencingThisLight(), 2u);
	EXPECT_EQ(b->NumberOfLightSourcesReferencingThisLight(), 1u);
	sources[0]->SetLight(nullptr);
	EXPECT_EQ(b->NumberOfLightSourcesReferencingThisLight(), 0u);
	EXPECT_EQ(sources[0]->Light(), nullptr);
	sources[1]->MarkAsDeleted(true);
	EXPECT_EQ(a->NumberOfUndeletedLightSourcesReferencingThisLight(), 1u);
	a->ReplaceWith(b);
	EXPECT_EQ(b->NumberOfLightSourcesReferencingThisLight(), 2u);

	// With a light, the light's members follow the node's.
	const int nodeMembers = CVornicLightSource::Create(m_doc, true)->DataMembersCount();
	EXPECT_EQ(sources[2]->DataMembersCount(), nodeMembers + 2);

	std::vector<CVornicBoundingBox> boxes;
	sources[2]->ListBoundingBoxes(boxes, 0);
	EXPECT_EQ(boxes.size(), 1u);
	sources[2]->ListBoundingBoxes(boxes, eEntityType_LIGHT_SOURCE);
	EXPECT_EQ(boxes.size(), 1u);
	sources[2]->Hide();
	sources[2]->ListBoundingBoxes(boxes, 0);
	EXPECT_EQ(boxes.size(), 1u);

	// Nodes copied in one operation share one copy of their light; copies keep attenuations.
	b->BasicLight()->SetQuadraticAttenuation(2);
	CVornicLightSource::LightsMap().clear();
	sources[1]->CreateDirectResourcesCopy(m_doc, 0);
	sources[2]->CreateDirectResourcesCopy(m_doc, 0);
	EXPECT_NE(sources[1]->Light(), b);
	EXPECT_EQ(sources[1]->Light(), sources[2]->Light());
	EXPECT_EQ(sources[1]->Light()->BasicLight()->QuadraticAttenuation(), 2);
	CVornicLightSource::LightsMap().clear();

	CVornicLight* temp = b->CreateCopy(nullptr);
	EXPECT_EQ(temp->UniqueName(), b->UniqueName());

	// Loading a basic light replaces the light's own by a copy; nothing replaces it by null.
	std::unique_ptr<CVornicBasicLight> spot(CVornicBasicLight::CreateBasicLight(CVornicString(L"CVornicBasicSpotLight")));
	spot->SetQuadraticAttenuation(5);
	ASSERT_TRUE(b->LoadBasicLight(spot.get()));
	ASSERT_NE(b->BasicLight(), spot.get());
	EXPECT_EQ(b->LightType(), CVornicString(L"CVornicBasicSpotLight"));
	EXPECT_EQ(b->BasicLight()->QuadraticAttenuation(), 5);
	EXPECT_FALSE(b->LoadBasicLight(nullptr));
	EXPECT_EQ(b->LightType(), CVornicString(L"CVornicBasicSpotLight"));
}

// The places that show a light, as paths from the root: one per light source that the light's set
// names and that still resolves (deleted ones too), in the set's order, appended to the list.
TEST_F(SceneGraph, LightsListThePathsOfTheirSources)
{
	CVornicLight* light = CVornicLight::Create(m_doc, CVornicString(L"CVornicBasicPointLight"));
	CVornicTransformNode* room = CVornicTransformNode::Create(m_doc);
	CVornicLightSource* lamp = CVornicLightSource::Create(m_doc, true);
	lamp->SetParent(room);
	CVornicLightSource* root = CVornicLightSource::Create(m_doc, true);
	CVornicLightSource* gone = CVornicLightSource::Create(m_doc, true);
	for (CVornicLightSource* source : {lamp, root, gone})
		source->SetLight(light);
	root->MarkAsDeleted(true);
	CVornicEntity::Destroy(gone);

	std::vector<CVornicNodePath> paths(1);
	light->GetLightSourcesReferencingThisLight(paths);
	std::vector<CVornicLightSource*> sources;
	light->GetLightSourcesReferencingThisLight(sources);
	ASSERT_EQ(sources.size(), 2u);
	ASSERT_EQ(paths.size(), 3u);
	EXPECT_TRUE(paths[0].Nodes().empty());
	for (size_t i = 0; i < sources.size(); ++i)
		EXPECT_EQ(paths[i + 1].Nodes(), sources[i]->NodePathToRoot(true).Nodes()) << i;
	EXPECT_EQ(lamp->NodePathToRoot(true).Nodes(), (std::vector<CVornicSceneNode*>{room, lamp}));
}

TEST(LightBakeData, EnabledOnlyWithALightMapAndRecordedFromItsVersion)
{
	CVornicLightBakeData bake;
	EXPECT_FALSE(bake.IsEnabled());
	bake.Enable(true);
	EXPECT_FALSE(bake.IsEnabled()); // no light map yet
	bake.LightMap(CVornicTexture(CVornicString(L"bake.png")));
	EXPECT_TRUE(bake.IsEnabled());
	EXPECT_TRUE(CVornicLightBakeData(bake).IsEnabled());

	MemoryArchive out(false);
	out.SetVersion(12001);
	ASSERT_TRUE(bake.ArchiveReadWrite(out));
	MemoryArchive in(true, out.Bytes());
	in.SetVersion(12001);
	CVornicLightBakeData back;
	ASSERT_TRUE(back.ArchiveReadWrite(in));
	EXPECT_TRUE(back.IsEnabled());
	EXPECT_EQ(back.LightMap().Filename(), CVornicString(L"bake.png"));

	// Older files hold no light bake data: nothing is read and the defaults stay.
	MemoryArchive older(true, out.Bytes());
	older.SetVersion(12000);
	CVornicLightBakeData untouched;
	ASSERT_TRUE(untouched.ArchiveReadWrite(older));
	EXPECT_FALSE(untouched.IsEnabled());
	EXPECT_TRUE(untouched.LightMap().IsEmpty());
}

TEST(ViewMatrix, FramesAndLens)
{
	CVornicViewMatrix view;
	const CVornicMatrix m = view.Matrix();
	EXPECT_EQ(m.M(2, 3), -1);
	EXPECT_TRUE(view.ComputeLocalToWorld().M(2, 3) == 1);

	// An up vector along the new direction takes its side from the previous direction.
	view.ComputeFromLookAtValues(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 1, 0), true);
	ExpectNear(view.CamDir(), CVornic3DVertex(0, 1, 0));
	ExpectNear(view.CamUp(), CVornic3DVertex(0, 0, 1));

	CVornicViewMatrix placed;
	placed.ComputeFromLookAtValues(CVornic3DVertex(3, -4, 2), CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 0, 0), true);
	CVornicViewMatrix back;
	back.ComputeFromLocalToWorldMatrix(placed.ComputeLocalToWorld());
	EXPECT_TRUE(back == placed);
	CVornicViewMatrix near(placed);
	near.SetPosition(placed.Position() + CVornic3DVertex(3e-5, 0, 0));
	EXPECT_TRUE(near == placed);

	CVornicProjectionMatrix lens;
	for (auto [in, out] : {std::pair{0.5, 1.0}, {180.0, 179.0}, {179.0000000005, 179.0000000005}, {60.0, 60.0}})
	{
		lens.SetFOV(in);
		EXPECT_EQ(lens.FOV(), out);
	}
	lens.SetMatrix(CVornicMatrix::CreateScalling(2, 2, 2));
	EXPECT_TRUE(lens.IsMatrixFormValid());
	lens.SetAspectRatio(2);
	EXPECT_FALSE(lens.IsMatrixFormValid());
	CVornicString name;
	CVornicDataMembersManager::enumDataMemberType type{};
	lens.DataMember(0, &type, &name, false);
	EXPECT_EQ(name.toStdString(), "Field Of View [ 1 - 179 ]");

	// The stored field of view is read back unclamped.
	MemoryArchive out(false);
	CVornicProjectionMatrix wide;
	wide.SetFOV(60);
	ASSERT_TRUE(wide.WriteIntoArchive(&out));
	std::vector<uint8_t> bytes = out.Bytes();
	const double stored = 200;
	std::memcpy(bytes.data() + 40, &stored, 8);
	MemoryArchive in(true, bytes);
	CVornicProjectionMatrix read;
	ASSERT_TRUE(read.ReadFromArchive(&in));
	EXPECT_EQ(read.FOV(), 200);
}

TEST(BasicCamera, ConversionsAndRecord)
{
	CVornicBasicCamera camera;
	ExpectNear(camera.LookAt(), CVornic3DVertex(0, 0, 0));
	EXPECT_DOUBLE_EQ(camera.ComputeFocalLength(36), 43.45584412271571);
	camera.ConvertPerspectiveToParallel();
	EXPECT_EQ(camera.CameraType(), eCameraType_PARALLEL);
	EXPECT_NEAR(camera.ProjectionMatrix().ParallelCameraWindow().Top(), 0.41421356237309503, 1e-15);
	EXPECT_NEAR(camera.ProjectionMatrix().ParallelCameraWindow().Right(), 0.5522847498307933, 1e-15);

	CVornicBasicCamera parallel;
	parallel.SetCameraType(eCameraType_PARALLEL);
	EXPECT_NEAR(parallel.ConvertParallelToPerspective(45), 2.414213562373095, 1e-12);
	ExpectNear(parallel.LookAt(), CVornic3DVertex(0, 0, 0), 1e-12);
	EXPECT_EQ(parallel.AspectRatio(), 1.0);

	CVornicBasicCamera scaled;
	scaled.SetDOF(true, 5, 1.4);
	scaled.SetCameraType(eCameraType_PARALLEL);
	scaled.ModifyByTransform(CVornicMatrix::CreateScalling(2, 2, 2));
	EXPECT_NEAR(scaled.DistanceFromTarget(), 2, 1e-12);
	EXPECT_NEAR(scaled.DOF(), 10, 1e-12);
	EXPECT_NEAR(scaled.DOFFStop(), 2.8, 1e-12);
	EXPECT_NEAR(scaled.ProjectionMatrix().ParallelCameraWindow().Right(), 2, 1e-12);

	// Depth of field is stored from 10065; the frame layout is newer than 10010.
	CVornicBasicCamera stored;
	stored.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(1, 2, 3), CVornic3DVertex(5, 5, 5), true);
	stored.SetDOF(true, 9, 4);
	for (unsigned int version : {13066u, 10064u})
	{
		MemoryArchive out(false);
		ASSERT_TRUE(stored.WriteIntoArchive(&out));
		MemoryArchive in(true, out.Bytes());
		in.SetVersion(version);
		CVornicBasicCamera read;
		ASSERT_TRUE(read.ReadFromArchive(&in));
		EXPECT_TRUE(read.ViewMatrix() == stored.ViewMatrix());
		EXPECT_EQ(read.DOFIsEnabled(), version >= 10065);
	}
}

namespace
{
// A camera record of the layout before 10011: up, position and target point, the window (left,
// right, top, bottom), aspect ratio, field of view and type.
std::vector<uint8_t> OldCameraFrame(std::vector<uint8_t> bytes = {})
{
	MemoryArchive out(false, std::move(bytes));
	for (const CVornic3DVertex& v : {CVornic3DVertex(0, 2, 0), CVornic3DVertex(0, 0, 10), CVornic3DVertex(0, 0, 0)})
		EXPECT_TRUE(CVornic3DVertex(v).WriteIntoArchive(&out));
	for (double value : {-2.0, 2.0, 1.5, -1.5, 4.0 / 3.0, 200.0})
		EXPECT_TRUE(out.WriteDouble(value));
	EXPECT_TRUE(out.WriteInt(1));
	return out.Bytes();
}

void ExpectOldFrame(const CVornic3DVertex& position, const CVornic3DVertex& direction, const CVornic3DVertex& up, double distance,
	const CVornicProjectionMatrix& lens)
{
	ExpectNear(position, CVornic3DVertex(0, 0, 10));
	ExpectNear(direction, CVornic3DVertex(0, 0, -1));
	ExpectNear(up, CVornic3DVertex(0, 1, 0));
	EXPECT_NEAR(distance, 10, 1e-12);
	const CVornicRect window = lens.ParallelCameraWindow();
	EXPECT_EQ(window.Left(), -2);
	EXPECT_EQ(window.Right(), 2);
	EXPECT_EQ(window.Top(), 1.5);
	EXPECT_EQ(window.Bottom(), -1.5);
	EXPECT_EQ(lens.AspectRatio(), 4.0 / 3.0);
	EXPECT_EQ(lens.FOV(), 179); // clamped, unlike the newer layout
}
} // namespace

// Files up to version 10010 store the point looked at: direction and target distance follow from
// it, the type stored is not applied, and depth of field keeps its defaults.
TEST(BasicCamera, TheOldFrameLayoutStoresTheTargetPoint)
{
	MemoryArchive in(true, OldCameraFrame());
	in.SetVersion(10010);
	CVornicBasicCamera read;
	ASSERT_TRUE(read.ReadFromArchive(&in));
	EXPECT_EQ(in.RemainingBytes(), 0u);
	ExpectOldFrame(read.Position(), read.CamDir(), read.CamUp(), read.DistanceFromTarget(), read.ProjectionMatrix());
	EXPECT_EQ(read.CameraType(), eCameraType_PERSPECTIVE);
	EXPECT_FALSE(read.DOFIsEnabled());
	EXPECT_EQ(read.DOF(), 5);
	EXPECT_EQ(read.DOFFStop(), 1.4);

	// A record cut short fails.
	std::vector<uint8_t> cut = OldCameraFrame();
	cut.resize(cut.size() - 2);
	MemoryArchive shortened(true, cut);
	shortened.SetVersion(10010);
	EXPECT_FALSE(CVornicBasicCamera().ReadFromArchive(&shortened));
}

// The node's old record is the entity part and the same frame; the node gets a transform of its own
// and takes the stored type.
TEST_F(SceneGraph, CameraNodesOfTheOldFrameLayoutGetATransformOfTheirOwn)
{
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	// The entity part of that age: the ID, the deleted flag and the name.
	MemoryArchive entity(false);
	entity.SetVersion(10010);
	CVornicID id(camera->ID());
	ASSERT_TRUE(id.WriteIntoArchive(&entity) && entity.WriteBool(false) && entity.WriteString(CVornicString(L"Hall")));
	MemoryArchive in(true, OldCameraFrame(entity.Bytes()));
	in.SetVersion(10010);
	CVornicTransform* before = camera->LocalTransform();
	ASSERT_TRUE(camera->ReadFromArchive(&in));
	EXPECT_EQ(in.RemainingBytes(), 0u);
	EXPECT_EQ(camera->Name(), CVornicString(L"Hall"));
	ASSERT_NE(camera->LocalTransform(), nullptr);
	EXPECT_NE(camera->LocalTransform(), before);
	ExpectOldFrame(camera->Position(), camera->CamDir(), camera->CamUp(), camera->DistanceFromTarget(), camera->ProjectionMatrix());
	EXPECT_EQ(camera->CameraType(), eCameraType_PARALLEL);
	EXPECT_FALSE(camera->DOFEnabled());
}

// The node's lens window, and fitting the view to node paths, to a document and to a box, each
// through a basic camera loaded back into the node. While a box is computed the camera hides, so that
// its own marker is left out, and is shown again only when it was shown before.
TEST_F(SceneGraph, CameraNodesZoomToFitWithoutTheirOwnMarker)
{
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	camera->SetParallelCameraWindow(CVornicRect(3, -4, -3, 4));
	EXPECT_EQ(camera->ParallelCameraWindow().Right(), 4);
	EXPECT_EQ(camera->ParallelCameraWindow().Top(), 3);
	EXPECT_EQ(camera->ProjectionMatrix().ParallelCameraWindow().Left(), -4);

	// A box at the origin and the camera far away on +Z, looking at it, both in one group.
	CVornicTransformNode* group = CVornicTransformNode::Create(m_doc);
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	object->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	object->SetParent(group);
	camera->SetParent(group);
	CVornicBasicCamera far;
	far.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 500), true);
	auto reset = [&](bool hidden) {
		camera->LoadBasicCamera(far, true);
		if (hidden)
			camera->Hide();
		else
			camera->UnHide();
	};
	// What a basic camera makes of the box alone.
	CVornicBasicCamera expected = far;
	const CVornicBoundingBox box = object->BoundingBox(false, 0);
	expected.ZoomToFit(box, CVornicMatrix());
	ASSERT_LT(expected.Position().Z(), 100);

	const std::vector<std::pair<const char*, std::function<void()>>> fits = {
		{"document", [&] { camera->ZoomToFit(m_doc, nullptr); }},
		{"paths", [&] {
			 std::vector<CVornicNodePath> paths{group->NodePathToRoot(true)};
			 camera->ZoomToFit(paths);
		 }},
		{"box", [&] { camera->ZoomToFit(box, CVornicMatrix()); }},
	};
	for (const auto& [name, fit] : fits)
		for (bool hidden : {false, true})
		{
			SCOPED_TRACE(std::string(name) + (hidden ? " (hidden)" : ""));
			reset(hidden);
			fit();
			ExpectNear(camera->Position(), expected.Position(), 1e-9);
			ExpectNear(camera->CamDir(), CVornic3DVertex(0, 0, -1));
			EXPECT_NEAR(camera->DistanceFromTarget(), expected.DistanceFromTarget(), 1e-9);
			EXPECT_EQ(camera->IsHidden(), hidden);
		}

	// The path of the object alone fits its box placed by the path's transforms.
	object->SetLocalMatrix(CVornicMatrix::CreateTranslation(3, 0, 0));
	for (bool hidden : {false, true})
	{
		reset(hidden);
		camera->ZoomToFit(object->NodePathToRoot(true));
		CVornicBasicCamera moved = far;
		moved.ZoomToFit(box, CVornicMatrix::CreateTranslation(3, 0, 0));
		ExpectNear(camera->Position(), moved.Position(), 1e-9);
		EXPECT_EQ(camera->IsHidden(), hidden);
	}

	// An empty path, a null document and an empty box change nothing.
	reset(false);
	camera->ZoomToFit(CVornicNodePath());
	camera->ZoomToFit(nullptr, nullptr);
	camera->ZoomToFit(CVornicBoundingBox(CVornic3DVertex(1, 1, 1), CVornic3DVertex(1, 1, 1)), CVornicMatrix());
	ExpectNear(camera->Position(), CVornic3DVertex(0, 0, 500));
	EXPECT_FALSE(camera->IsHidden());
}

TEST_F(SceneGraph, CameraNodeFollowsItsPlacement)
{
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	EXPECT_EQ(m_doc->ActiveCamera(), camera);
	ExpectNear(camera->Position(), CVornic3DVertex(0, 0, 1));
	ExpectNear(camera->CamDir(), CVornic3DVertex(0, 0, -1));

	// Under a moved parent the world frame is loaded back through the parent's inverse.
	CVornicSceneNode* parent = CVornicTransformNode::Create(m_doc);
	parent->SetLocalMatrix(CVornicMatrix::CreateTranslation(10, 0, 0));
	camera->SetParent(parent);
	CVornicBasicCamera look;
	look.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, -5, 0), true);
	camera->LoadBasicCamera(look, true);
	ExpectNear(camera->Position(), CVornic3DVertex(0, -5, 0));
	ExpectNear(camera->LookAt(), CVornic3DVertex(0, 0, 0));
	camera->ShowTopView();
	ExpectNear(camera->CamDir(), CVornic3DVertex(0, 0, -1));
	ExpectNear(camera->LookAt(), CVornic3DVertex(0, 0, 0));
	EXPECT_NEAR(camera->DistanceFromTarget(), 5, 1e-12);

	std::vector<CVornicBoundingBox> boxes;
	camera->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_EQ(boxes[0].Max().X(), 0.001);
	camera->SetVRCameraFlag(true);
	camera->ListBoundingBoxes(boxes, 0);
	EXPECT_EQ(boxes[1].Min().Y(), static_cast<double>(-1.9f));
	camera->ListBoundingBoxes(boxes, 2);
	EXPECT_EQ(boxes.size(), 2u);

	// The node's own members come after the scene node's and the lens's.
	const int count = camera->DataMembersCount();
	CVornicString name;
	CVornicDataMembersManager::enumDataMemberType type{};
	camera->DataMember(count - 1, &type, &name, false);
	EXPECT_EQ(name.toStdString(), "DOF field stop");
}

// Every standard view orbits the camera about its target: the eye ends the target distance back
// along the view's direction, with the view's up made perpendicular to it.
TEST_F(SceneGraph, CameraStandardViewsOrbitAboutTheTarget)
{
	using View = void (CVornicCamera::*)();
	const struct
	{
		const char* name;
		View view;
		CVornic3DVertex direction;
		CVornic3DVertex up;
	} cases[] = {
		{"top", &CVornicCamera::ShowTopView, {0, 0, -1}, {0, 1, 0}},
		{"bottom", &CVornicCamera::ShowBottomView, {0, 0, 1}, {0, 1, 0}},
		{"left", &CVornicCamera::ShowLeftView, {1, 0, 0}, {0, 0, 1}},
		{"right", &CVornicCamera::ShowRightView, {-1, 0, 0}, {0, 0, 1}},
		{"front", &CVornicCamera::ShowFrontView, {0, 1, 0}, {0, 0, 1}},
		{"back", &CVornicCamera::ShowBackView, {0, -1, 0}, {0, 0, 1}},
		{"isometric", &CVornicCamera::ShowIsometricView, {-1, 1, -1}, {-1, 1, 1}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		CVornicCamera* camera = CVornicCamera::Create(m_doc);
		CVornicBasicCamera start;
		start.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 10), true);
		camera->LoadBasicCamera(start, true);
		(camera->*c.view)();
		CVornic3DVertex direction = c.direction;
		direction.Normalize();
		// The view's up without its part along the direction.
		CVornic3DVertex up = c.up - direction * (c.up * direction);
		up.Normalize();
		ExpectNear(camera->CamDir(), direction);
		ExpectNear(camera->CamUp(), up);
		ExpectNear(camera->Position(), direction * -10.0);
		ExpectNear(camera->LookAt(), CVornic3DVertex(0, 0, 0));
		EXPECT_NEAR(camera->DistanceFromTarget(), 10, 1e-9);
	}
}

// A camera's copy carries the viewer's three camera settings over into its unnamed metadata group:
// the orientation switch (with an empty value) and the two values, from whatever group holds them.
TEST_F(SceneGraph, CameraCopiesTakeTheViewerSettingsOfTheMetadata)
{
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	camera->SetName(CVornicString(L"Door"));
	camera->MetaData().SetValue(CVornicString(L"yes"), CVornicString(L"ApplyOrientation"), CVornicString(L""), CVornicString(L""));
	camera->MetaData().SetValue(CVornicString(L"1"), CVornicString(L"VisibleBehindWalls"), CVornicString(L"Viewer"), CVornicString(L""));
	camera->MetaData().SetValue(CVornicString(L"2"), CVornicString(L"VRTeleportCamera"), CVornicString(L"Other"), CVornicString(L""));
	camera->MetaData().SetValue(CVornicString(L"x"), CVornicString(L"Unrelated"), CVornicString(L""), CVornicString(L""));
	CVornicCamera* copy = camera->CreateDirectCopy(m_doc, false);
	EXPECT_EQ(copy->Name(), CVornicString(L"Door"));
	CVornicString value;
	ASSERT_TRUE(copy->MetaData().GetValue(value, CVornicString(L"ApplyOrientation"), CVornicString(L"")));
	EXPECT_TRUE(value.IsEmpty());
	ASSERT_TRUE(copy->MetaData().GetValue(value, CVornicString(L"VisibleBehindWalls"), CVornicString(L"")));
	EXPECT_EQ(value, CVornicString(L"1"));
	ASSERT_TRUE(copy->MetaData().GetValue(value, CVornicString(L"VRTeleportCamera"), CVornicString(L"")));
	EXPECT_EQ(value, CVornicString(L"2"));
	EXPECT_FALSE(copy->MetaData().IsName(CVornicString(L"Unrelated"), CVornicString(L"")));
	// Without the settings the copy's metadata stays empty.
	EXPECT_TRUE(CVornicCamera::Create(m_doc)->CreateDirectCopy(m_doc, false)->MetaData().IsEmpty());
}

TEST_F(SceneGraph, SceneStatesOfCamerasAndTransforms)
{
	CVornicBasicSceneState fresh;
	EXPECT_TRUE(fresh.m_flag1 && fresh.m_flag2 && fresh.m_flags3to6[3] && fresh.m_flags7and8[1]);
	EXPECT_EQ(fresh.m_value4, 0);

	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	camera->SetName(CVornicString(L"Entrance"));
	CVornicBasicSceneState state;
	camera->ComputeBasicSceneState(state);
	EXPECT_EQ(state.m_name, CVornicString(L"Entrance"));
	EXPECT_FALSE(state.m_flag1);
	EXPECT_FALSE(state.m_flags3to6[0]);
	EXPECT_TRUE(state.m_flag2);

	// A state set on the camera moves it and is handed back with the camera's frame.
	state.m_camera.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(1, 1, 0), CVornic3DVertex(1, 1, 7), true);
	state.m_value3 = 42;
	state.m_uuid.Generate();
	camera->SetSceneState(state);
	ASSERT_TRUE(camera->HasSceneState());
	ExpectNear(camera->Position(), CVornic3DVertex(1, 1, 7));
	CVornicBasicSceneState handedBack;
	camera->ComputeBasicSceneState(handedBack);
	EXPECT_EQ(handedBack.m_value3, 42);
	EXPECT_EQ(handedBack.m_uuid, state.m_uuid);
	ExpectNear(handedBack.m_camera.Position(), CVornic3DVertex(1, 1, 7));

	// Each node of a transform is paired with one copy of the state's matrix.
	CVornicTransform* shared = CVornicTransform::Create(m_doc);
	for (int i = 0; i < 3; ++i)
		CVornicTransformNode::Create(m_doc)->SetLocalTransform(shared);
	// A deleted user of the transform is not listed.
	CVornicTransformNode* gone = CVornicTransformNode::Create(m_doc);
	gone->SetLocalTransform(shared);
	gone->MarkAsDeletedNoTraversal(true);
	CVornicBasicSceneState moves;
	moves.m_transforms[shared] = CVornicMatrix::CreateTranslation(0, 0, 1);
	moves.m_transforms[CVornicTransform::Create(m_doc)] = CVornicMatrix();
	std::vector<CVornicSceneNode*> nodes;
	std::vector<CVornicMatrix> matrices;
	moves.ListSceneNodesHavingTransformModified(nodes, matrices);
	moves.ListSceneNodesHavingTransformModified(nodes, matrices);
	EXPECT_EQ(nodes.size(), 6u);
	ASSERT_EQ(matrices.size(), 6u);
	EXPECT_EQ(matrices[5].M(2, 3), 1);

	CVornicLight* light = CVornicLight::Create(m_doc, CVornicString(L"CVornicBasicPointLight"));
	CVornicLightSource::Create(m_doc, true)->SetLight(light);
	CVornicLightSource::Create(m_doc, true)->SetLight(light);
	CVornicBasicPointLight replacement;
	moves.m_lights[light] = &replacement;
	std::vector<CVornicLightSource*> sources;
	std::vector<CVornicBasicLight*> lights;
	moves.ListLightSourcesHavingBasicLightModified(sources, lights);
	// One description per source that shows the light.
	ASSERT_EQ(sources.size(), 2u);
	ASSERT_EQ(lights.size(), 2u);
	EXPECT_EQ(lights[1], &replacement);
}

TEST_F(SceneGraph, DecalReferenceObject)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	EXPECT_EQ(decal->AspectRatio(), 4.0 / 3.0);
	CVornic3DObject* first = CVornic3DObject::Create(m_doc);
	CVornic3DObject* second = CVornic3DObject::Create(m_doc);
	first->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 0, 0));
	second->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 2, 0));
	decal->Add3DObjectToObjectsReferencingThisTable(first);
	decal->Add3DObjectToObjectsReferencingThisTable(second);
	EXPECT_EQ(decal->ReferenceObject().Entity(), first);
	EXPECT_EQ(decal->ReferenceMatrix().M(0, 3), 1);
	decal->Remove3DObjectFromObjectsReferencingThisDecal(first);
	EXPECT_EQ(decal->ReferenceObject().Entity(), second);
	EXPECT_EQ(decal->ReferenceMatrix().M(1, 3), 2);

	// An object's first decal brings its own decal transform and coordinates; a later decal keeps them.
	CVornic3DObject* dressed = CVornic3DObject::Create(m_doc);
	dressed->SetDecal(decal);
	CVornicTransform* placement = dressed->DecalTransform(decal);
	ASSERT_NE(placement, nullptr);
	ASSERT_NE(dressed->DecalTextureCoordinatesTable(decal), nullptr);
	EXPECT_EQ(placement->Document(), m_doc);
	dressed->SetDecal(CVornicDecal::Create(m_doc));
	EXPECT_EQ(dressed->DecalTransform(nullptr), placement);

	// A copy keeps the image and placement, not the users.
	decal->SetTexture(CVornicTexture(CVornicString(L"logo.png")));
	CVornicDecal* copy = decal->CreateCopy(m_doc);
	std::vector<CVornic3DObject*> users;
	copy->List3DObjectsReferencingThisDecal(users);
	EXPECT_TRUE(users.empty());
	EXPECT_EQ(copy->Texture().Filename(), CVornicString(L"logo.png"));
	EXPECT_EQ(copy->ReferenceObject().Entity(), nullptr);
}

} // namespace
