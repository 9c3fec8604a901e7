// The animation section: the main animation's and initial scene state's keys (well-known ones when the
// document has none), transform keys sorted and replaced per node, the matrix conversion, the other key
// kinds with their own records, scene-state elements of the wrong kind, groups, and morph keys by
// document version.
#include "Data/VornicGUID.h"
#include "ReaderTestKit.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedTables.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
const char* const NodeGuid = "c0000000-0000-0000-0000-000000000001";

// A timeline entry: the frame and the key frame data's text.
std::string At(int32 Frame, const std::string& Data)
{
	return "Map { key: " + std::to_string(Frame) + " value { " + Data + " } }";
}

std::string Timeline(const char* Guid, const std::string& Keys)
{
	return std::string("IDsTimeLines { key: \"") + Guid + "\" value { " + Keys + " } }";
}

std::string Transform(double X)
{
	return "Transform { mMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: " + std::to_string(X) + " } }";
}

template <typename T>
TArray<TSharedPtr<T>> Records(const FRead& Read, int32 ActorKind)
{
	return Read.Actors<T>(ActorKind);
}
} // namespace

TEST(AnimationRead, MainAnimationTransformKeysAndOtherKinds)
{
	FTempDir Folder;
	// The same node named in two letter cases; its transform keys arrive out of order, one frame twice.
	const std::string Main = "theKeyFrameManager { name: \"Main\" FirstFrameNumber: 2 LastFrameNumber: 90 ActiveFrameNumber: 5 "
							 "sceneState { } " +
		Timeline(NodeGuid, At(30, Transform(3)) + At(10, Transform(1)) + At(20, Transform(2))) +
		Timeline("C0000000-0000-0000-0000-000000000001", At(10, Transform(1)) + At(40, Transform(4))) +
		Timeline("c0000000-0000-0000-0000-000000000002",
			At(7, "HideShow { AnimatedHide: true }") + At(8, "Material { BasicMaterialAtCurrentFrame { } }") +
				At(9, "Light { BasicLightAtCurrentFrame { LightPower: 2 } }") + At(11, "StartFrameNumber: 3")) +
		" }";
	// The further sequence's transform key exercises the whole matrix conversion.
	const std::string Sequence = "sequencecontainer { sequences { name: \"Walk\" SequenceGuid: \"f0000000-0000-0000-0000-000000000001\" " +
		Timeline(NodeGuid,
			At(0, "Transform { mMatrix { m00: 1 m01: 4 m11: 1 m22: 1 m33: 1 m03: 1 m13: 2 m23: 3 m30: 5 } "
				   "CenterOfRotationHint { x: 1 y: 2 z: 3 } }")) +
		" } sequences { name: \"Empty\" } }";
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { Animation { " + Main + " " + Sequence + " } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedAnimSeq>> Sequences = Records<FVornicLoadedAnimSeq>(Read, EVornicLoadedActorKind::AnimSeq);
	ASSERT_EQ(Sequences.Num(), 3);

	// A main animation whose choice holds a scene state gets the well-known key.
	const FVornicLoadedAnimSeq& First = *Sequences[0];
	EXPECT_EQ(Read.Package().MainAnimation, Sequences[0]);
	EXPECT_EQ(First.SequenceGuid, FVornicGUID(TestPackageID, FVornicGUID::MainAnimationGUID));
	EXPECT_EQ(First.GUID, First.SequenceGuid);
	EXPECT_EQ(First.Name, TEXT("Main"));
	EXPECT_EQ(First.FirstFrameNumber, 2);
	EXPECT_EQ(First.LastFrameNumber, 90);
	EXPECT_EQ(First.ActiveFrameNumber, 5);
	const FVornicGUID Node = Key(NodeGuid);
	ASSERT_EQ(First.TransformKeys.Num(), 1);
	const TArray<FVornicLoadedAnimSeq::FTransformKey>& Keys = First.TransformKeys[Node];
	ASSERT_EQ(Keys.Num(), 4);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Keys[Index].Key, 10 * (Index + 1));
		// Translation x is mirrored.
		EXPECT_EQ(Keys[Index].Value.Key.M[3][0], -double(Index + 1));
	}
	EXPECT_EQ(First.MinKeyFrame, 10);
	EXPECT_EQ(First.MaxKeyFrame, 40);
	EXPECT_EQ(First.AnimatedNodes.Num(), 1);
	EXPECT_TRUE(First.AnimatedNodes.Contains(Node));

	// Visibility, material and light keys; the key without data adds nothing and no range.
	const FVornicGUID Other = Key("c0000000-0000-0000-0000-000000000002");
	ASSERT_EQ(First.HideShowKeys.Num(), 1);
	EXPECT_EQ(First.HideShowKeys[0].NodeGuid, Other);
	EXPECT_EQ(First.HideShowKeys[0].Frame, 7);
	EXPECT_TRUE(First.HideShowKeys[0].bHidden);
	ASSERT_EQ(First.MaterialKeys.Num(), 1);
	ASSERT_TRUE(First.MaterialKeys[0].Material);
	EXPECT_EQ(First.MaterialKeys[0].Frame, 8);
	ASSERT_EQ(First.LightKeys.Num(), 1);
	ASSERT_TRUE(First.LightKeys[0].Light);
	EXPECT_EQ(First.LightKeys[0].Frame, 9);
	EXPECT_TRUE(First.MorphKeys.IsEmpty());
	// A key's material and light are handed over before the sequence.
	const int32 SequenceAt = Read.Records.IndexOfByKey(FVornicLoadedDataPtr(Sequences[0]));
	EXPECT_LT(Read.Records.IndexOfByKey(FVornicLoadedDataPtr(First.MaterialKeys[0].Material)), SequenceAt);
	EXPECT_LT(Read.Records.IndexOfByKey(FVornicLoadedDataPtr(First.LightKeys[0].Light)), SequenceAt);

	// The stored matrix transposed with X mirrored, the fourth column copied; the pivot mirrored.
	const FVornicLoadedAnimSeq& Walk = *Sequences[1];
	EXPECT_EQ(Walk.SequenceGuid, Key("f0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Walk.Name, TEXT("Walk"));
	const FMatrix& M = Walk.TransformKeys[Node][0].Value.Key;
	EXPECT_EQ(M.M[3][0], -1.0);
	EXPECT_EQ(M.M[3][1], 2.0);
	EXPECT_EQ(M.M[3][2], 3.0);
	EXPECT_EQ(M.M[1][0], -4.0);
	EXPECT_EQ(M.M[0][1], 0.0);
	EXPECT_EQ(M.M[0][3], 5.0);
	EXPECT_EQ(M.M[3][3], 1.0);
	EXPECT_EQ(Walk.TransformKeys[Node][0].Value.Value, FVector(-1, 2, 3));

	// A sequence without keys keeps its empty range, and a further sequence without a key stays
	// without one.
	const FVornicLoadedAnimSeq& Empty = *Sequences[2];
	EXPECT_EQ(Empty.MinKeyFrame, MAX_int32);
	EXPECT_EQ(Empty.MaxKeyFrame, 0);
	EXPECT_TRUE(Empty.AnimatedNodes.IsEmpty());
	EXPECT_TRUE(Empty.TransformKeys.IsEmpty());
	EXPECT_FALSE(Empty.SequenceGuid.IsValid());
}

TEST(AnimationRead, TransformKeysStaySortedAndOneFrameKeepsTheLaterKey)
{
	FVornicLoadedAnimSeq Sequence;
	const FVornicGUID Node(TestPackageID, FGuid(1, 2, 3, 4));
	const auto Place = [](double X) { return FMatrix(FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(X, 0, 0, 1)); };
	const int32 Frames[] = {30, 10, 50, 20, 10, 40, 0, 50};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Frames)); ++Index)
	{
		Sequence.AddKeyFrame(Node, Frames[Index], Place(Index), FVector(Index, 0, 0));
	}
	const TArray<FVornicLoadedAnimSeq::FTransformKey>& Keys = Sequence.TransformKeys[Node];
	ASSERT_EQ(Keys.Num(), 6);
	// Frame and the index of the call whose key stayed.
	const int32 Expected[][2] = {{0, 6}, {10, 4}, {20, 3}, {30, 0}, {40, 5}, {50, 7}};
	for (int32 Index = 0; Index < 6; ++Index)
	{
		EXPECT_EQ(Keys[Index].Key, Expected[Index][0]);
		EXPECT_EQ(Keys[Index].Value.Key.M[3][0], double(Expected[Index][1])) << "frame " << Expected[Index][0];
		EXPECT_EQ(Keys[Index].Value.Value.X, double(Expected[Index][1]));
	}
	EXPECT_EQ(Sequence.MinKeyFrame, 0);
	EXPECT_EQ(Sequence.MaxKeyFrame, 50);
}

TEST(AnimationRead, SceneStateElementsAndGroups)
{
	FTempDir Folder;
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Animation { theKeyFrameManager { SequenceGuid: \"\" } theSceneStatesContainer { "
		"initialSceneState { sceneState { } } "
		"sceneStates { sceneState { guid: \"f1000000-0000-0000-0000-000000000001\" } } "
		"sceneStates { SequenceGuid: \"f1000000-0000-0000-0000-000000000002\" } "
		"groups { guid: \"f2000000-0000-0000-0000-000000000001\" name: \"Looks\" order: 3 } } } }");
	ASSERT_TRUE(Read.Success());
	EXPECT_EQ(Read.Package().MainAnimation->SequenceGuid, FVornicGUID(TestPackageID, FVornicGUID::MainAnimationGUID));
	const TArray<TSharedPtr<FVornicLoadedSceneState>> States = Records<FVornicLoadedSceneState>(Read, EVornicLoadedActorKind::SceneState);
	// The element whose choice holds a sequence key gives no record.
	ASSERT_EQ(States.Num(), 2);
	EXPECT_TRUE(States[0]->bIsInitial);
	EXPECT_EQ(Read.Package().InitialSceneState, States[0]);
	EXPECT_EQ(States[0]->GUID, FVornicGUID(TestPackageID, FVornicGUID::InitialSceneStateGUID));
	EXPECT_FALSE(States[0]->SequenceGuid.IsValid());
	EXPECT_FALSE(States[1]->bIsInitial);
	EXPECT_TRUE(States[1]->bNewStateFormat);
	EXPECT_EQ(States[1]->SequenceGuid, Key("f1000000-0000-0000-0000-000000000001"));
	ASSERT_EQ(Read.Package().SceneStateGroups.Num(), 1);
	EXPECT_EQ(Read.Package().SceneStateGroups[0].Key, Key("f2000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Read.Package().SceneStateGroups[0].Value, TEXT("Looks"));
}

TEST(AnimationRead, MorphKeysByDocumentVersion)
{
	// A node whose morphing table holds targets 0 and 2; a morph key of three weights.
	const std::string Graph = "Sections { Scenegraph { morphs { GUID: \"60000000-0000-0000-0000-000000000001\" "
							  "MorphTarget { key: 0 value { GUID: \"61000000-0000-0000-0000-000000000001\" } } "
							  "MorphTarget { key: 2 value { GUID: \"61000000-0000-0000-0000-000000000002\" } } } "
							  "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Face\" "
							  "node3DObjectPacked { MorphingTable: \"60000000-0000-0000-0000-000000000001\" } } } } ";
	const std::string Animation = "Sections { Animation { theKeyFrameManager { " +
		Timeline(NodeGuid, At(4, "Morph { MorphWeights: [0.25, 0.5, 0.75] }") + At(5, "Morph { }")) + " } } }";
	for (const int32 Version : {10314, 10315})
	{
		FTempDir Folder;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) + " " + Graph + Animation);
		ASSERT_TRUE(Read.Success()) << Version;
		ASSERT_TRUE(Read.Package().MainAnimation) << Version;
		const TArray<FVornicLoadedAnimSeq::KeyMorph>& Keys = Read.Package().MainAnimation->MorphKeys;
		// Newer documents key the weight by the timeline; older ones give each weight whose index the
		// node's table holds to that target (the targets of such documents have fresh keys).
		TArray<TPair<FVornicGUID, double>> Expected;
		if (Version >= 10315)
		{
			Expected.Add({Key(NodeGuid), 0.25});
		}
		else
		{
			const FVornicLoadedDataPtr Table = Read.Manager->MapEntity(Key("60000000-0000-0000-0000-000000000001"));
			ASSERT_TRUE(Table && Table->GetType() == EVornicLoadedKind::MorphingTable);
			const TMap<uint32, FVornicGUID>& Targets = static_cast<const FVornicLoadedMorphingTable&>(*Table).TargetKeys;
			ASSERT_TRUE(Targets.Contains(0) && Targets.Contains(2));
			Expected.Add({Targets[0], 0.25});
			Expected.Add({Targets[2], 0.75});
		}
		ASSERT_EQ(Keys.Num(), Expected.Num()) << Version;
		for (int32 Index = 0; Index < Keys.Num(); ++Index)
		{
			EXPECT_EQ(Keys[Index].TargetGuid, Expected[Index].Key) << Version;
			EXPECT_TRUE(Keys[Index].TargetGuid.IsValid()) << Version;
			EXPECT_EQ(Keys[Index].Frame, 4) << Version;
			EXPECT_EQ(Keys[Index].Weight, Expected[Index].Value) << Version;
		}
	}
}

TEST(AnimationRead, SceneStateSettingsCameraAndFormat)
{
	const std::string State = "sceneState { applyHiddenAttributes: true applyLights: true applyCamera: true "
							  "groupGUID: \"f2000000-0000-0000-0000-000000000001\" ordernumber: 9 "
							  "camera { cameraPosAndDir { center { x: 1 y: 2 z: 3 } direction { x: 1 } } } "
							  "idsofnodesshownatcreationtime: [\"c0000000-0000-0000-0000-000000000001\", \"\"] "
							  "consideredRoots: \"c0000000-0000-0000-0000-000000000002\" }";
	struct FCase
	{
		int32 Version;
		double Scale;
		bool bNewFormat;
	};
	// The camera position is scaled by the world scale factor (centimetres); the direction is not.
	const FCase Cases[] = {{10326, 1.0, false}, {10327, 2.0, true}};
	for (const FCase& Case : Cases)
	{
		FTempDir Folder;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Case.Version) + " Sections { Scenegraph { worldScaleFactor: " +
				std::to_string(Case.Scale) + " } } Sections { Animation { theSceneStatesContainer { initialSceneState { " + State +
				" } sceneStates { " + State + " } } } }");
		ASSERT_TRUE(Read.Success()) << Case.Version;
		const TArray<TSharedPtr<FVornicLoadedSceneState>> States = Read.Actors<FVornicLoadedSceneState>(EVornicLoadedActorKind::SceneState);
		ASSERT_EQ(States.Num(), 2) << Case.Version;
		EXPECT_FALSE(States[0]->bNewStateFormat) << Case.Version;
		EXPECT_EQ(States[1]->bNewStateFormat, Case.bNewFormat) << Case.Version;
		for (const TSharedPtr<FVornicLoadedSceneState>& Record : States)
		{
			const FVornicLoadedSceneState& S = *Record;
			EXPECT_TRUE(S.bApplyHiddenAttributes && S.bApplyLights && S.bApplyCamera);
			EXPECT_FALSE(S.bApplyMaterials || S.bApplyRenderingInfo || S.bApplyTransforms || S.bApplyTransformAnimation);
			EXPECT_EQ(S.CameraLocation, FVector(-100, 200, 300) * Case.Scale) << Case.Version;
			EXPECT_EQ(S.CameraDirection, FVector(-1, 0, 0)) << Case.Version;
			EXPECT_EQ(S.GroupGuid, Key("f2000000-0000-0000-0000-000000000001"));
			ASSERT_EQ(S.ShownNodes.Num(), 2);
			EXPECT_EQ(S.ShownNodes[0], Key("c0000000-0000-0000-0000-000000000001"));
			EXPECT_FALSE(S.ShownNodes[1].IsValid());
			ASSERT_EQ(S.ConsideredRoots.Num(), 1);
			EXPECT_EQ(S.ConsideredRoots[0], Key("c0000000-0000-0000-0000-000000000002"));
			EXPECT_FALSE(S.Image);
			// A state without render information still gets one, queued before the state.
			ASSERT_TRUE(S.RenderInfo);
			EXPECT_LT(Read.Records.IndexOfByKey(FVornicLoadedDataPtr(S.RenderInfo)), Read.Records.IndexOfByKey(FVornicLoadedDataPtr(Record)));
		}
	}
}

TEST(AnimationRead, SceneStateImageKeyFramesAndTheOtherFlags)
{
	FTempDir Folder;
	fs::create_directories(Folder.Path / "looks");
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 4x4 xc:green PNG32:'" + (Folder.Path / "looks/front.png").string() + "'"));
	const std::string State = "name: \"Front\" FirstFrameNumber: 3 LastFrameNumber: 12 " + Timeline(NodeGuid, At(6, "HideShow { AnimatedHide: true }")) +
		" sceneState { applyMaterials: true applyRenderingInfo: true applyTransforms: true applyTransformAnimation: true "
		"image { File: \"looks/front.png\" } }";
	const FRead Read = ReadText(Folder, "Version: 160005 Sections { Animation { theSceneStatesContainer { sceneStates { " + State +
			" } sceneStates { sceneState { image { File: \"looks/missing.png\" } } } } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedSceneState>> States = Records<FVornicLoadedSceneState>(Read, EVornicLoadedActorKind::SceneState);
	ASSERT_EQ(States.Num(), 2);
	const FVornicLoadedSceneState& Front = *States[0];
	EXPECT_FALSE(Front.bApplyHiddenAttributes || Front.bApplyLights || Front.bApplyCamera);
	EXPECT_TRUE(Front.bApplyMaterials && Front.bApplyRenderingInfo && Front.bApplyTransforms && Front.bApplyTransformAnimation);
	// The preview image lies beside the document: colour, with mips, no opacity.
	ASSERT_TRUE(Front.Image);
	EXPECT_EQ(Front.Image->FilePath, Folder.File("looks/front.png"));
	EXPECT_FALSE(Front.Image->bLinear || Front.Image->bOpacity);
	EXPECT_EQ(Front.Image->Mips.Num(), 3);
	EXPECT_FALSE(States[1]->Image);
	// The state's own key frames, names and range.
	EXPECT_EQ(Front.Name, TEXT("Front"));
	EXPECT_EQ(Front.FirstFrameNumber, 3);
	EXPECT_EQ(Front.LastFrameNumber, 12);
	ASSERT_EQ(Front.HideShowKeys.Num(), 1);
	EXPECT_EQ(Front.HideShowKeys[0].Frame, 6);
	EXPECT_TRUE(States[1]->HideShowKeys.IsEmpty());
}
