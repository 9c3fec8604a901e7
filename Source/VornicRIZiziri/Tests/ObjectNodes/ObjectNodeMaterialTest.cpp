// The material side of mesh nodes: shader variants and the glow drawn on the node's own copy of
// its material (the shared basic material is never changed), the viewer-only hidden list the move
// gizmo shows as ghosts, a video surface with its sound and action, and the material a client takes
// from the host's replicated record.
#include "../Play/GeometryFixture.h"
#include "../Play/PlayTestWorld.h"
#include "../SceneNodes/NodeRoomFixture.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Materials/VornicVideoMaterial.h"
#include "MediaSoundComponent.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"

using namespace VornicPlayTests;

namespace
{
	// Gives each test a played world with a main document, and makers for nodes, basic materials
	// and material actors. Nothing is shared between nodes unless a test hands the same actor to
	// both.
	class ObjectNodeMaterialTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			World->MakeMainDocument();
			Data = World->GameState->GetVornicData();
		}

		// Makes a node with a box from -1 to 1 in geometry slot 0 and no material actor; each test
		// gives it the material it needs.
		AVornic3DObjectNode* Node()
		{
			AVornic3DObjectNode* N = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
			N->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			N->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-1), FVector(1)));
			// The geometry was set without an update, so the mesh component is brought up to date
			// by hand.
			N->GetStaticMeshComponent()->UpdateMeshComp();
			return N;
		}

		// Each call makes a new basic material on the named master, so two results can be told
		// apart by pointer even when their masters are the same.
		UVornicBasicMaterial* Basic(const TCHAR* Master = TEXT("Default"))
		{
			return UVornicBasicMaterial::Create(EVornicMaterialType::eVornicDefault, Data->GetUnrealMaterial(Master), World->GameState);
		}

		// Makes a material actor of the wanted class with its own GUID and its own basic material.
		// T may be a subclass such as the video material.
		template <typename T = AVornicMaterial>
		T* MaterialActor()
		{
			T* Material = World->GetWorld()->SpawnActor<T>();
			Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Material->SetBasicMaterial(Basic(), false);
			return Material;
		}

		// What the mesh really draws in slot 0, as opposed to GetMaterial() on the node, which
		// answers the material actor. It is null when the slot holds no basic material.
		UVornicBasicMaterial* Slot0(const AVornic3DObjectNode* N) const { return Cast<UVornicBasicMaterial>(N->GetStaticMeshComponent()->GetMaterial(0)); }

		std::unique_ptr<FPlayWorld> World;
		UVornicData* Data = nullptr;
	};
}

TEST_F(ObjectNodeMaterialTest, AShaderVariantIsTheNodesOwnCopyAndFollowsMaterialChanges)
{
	AVornicMaterial* Material = MaterialActor();
	UVornicBasicMaterial* Shared = Material->BasicMaterial;
	AVornic3DObjectNode* Cube = Node();
	AVornic3DObjectNode* Other = Node();
	Cube->SetMaterial(Material);
	Other->SetMaterial(Material);
	// While both nodes are plain they draw the very same object, which is why a change made on it
	// for one node would show on the other.
	ASSERT_EQ(Slot0(Cube), Shared);

	Cube->MakeClippableForPlane(3);
	EXPECT_EQ(Cube->GetShaderType(), EVornicShaderType::eClipping);
	UVornicBasicMaterial* Variant = Slot0(Cube);
	ASSERT_NE(Variant, nullptr);
	ASSERT_NE(Variant, Shared) << "the shared material is never switched";
	// The copy stays attached to the actor. That link is what lets the actor's later colour change
	// reach it.
	EXPECT_EQ(Variant->GetAttachedParent(), Material);
	// The shader type is chosen by the master: the copy hangs on Default_Clipping while the shared
	// material keeps Default.
	EXPECT_EQ(Variant->GetParent(), Data->GetUnrealMaterial(TEXT("Default_Clipping")));
	EXPECT_EQ(Shared->GetParent(), Data->GetUnrealMaterial(TEXT("Default")));
	EXPECT_EQ(Slot0(Other), Shared);
	float Clip = 0.f;
	EXPECT_TRUE(Variant->GetScalarOverride(TEXT("EnableClip3"), Clip));
	EXPECT_EQ(Clip, 1.f);
	// The override for plane 3 lives on the copy alone, so the other node's material is not
	// clipped with it.
	EXPECT_FALSE(Shared->GetScalarOverride(TEXT("EnableClip3"), Clip));
	EXPECT_EQ(Cube->GetMaterial(), Material);

	// The actor's edits reach the variant; a new basic material of the actor keeps the variant.
	Material->Multicast_ChangeMaterialColor(FLinearColor::Red, 0);
	EXPECT_TRUE(FVornicMaterialUtils::GetBaseColor(Variant).Equals(FLinearColor::Red));
	Material->SetBasicMaterial(Basic(), false);
	// The clipping node holds on to its copy when the actor's basic material is exchanged;
	// replacing it would lose the clipping master and the plane override.
	EXPECT_EQ(Slot0(Cube), Variant);
	EXPECT_EQ(Slot0(Other), Material->BasicMaterial) << "a plain user shows the new basic material";
	EXPECT_EQ(Variant->GetParent(), Data->GetUnrealMaterial(TEXT("Default_Clipping")));

	// Back to plain: the actor's basic material again, the variant let go.
	Cube->SetShaderType(EVornicShaderType::ePlain);
	EXPECT_EQ(Slot0(Cube), Material->BasicMaterial);
	EXPECT_FALSE(Variant->IsAttached());

	// Without a material actor the slot's own material is re-parented in place.
	AVornic3DObjectNode* Lone = Node();
	UVornicBasicMaterial* Own = Basic();
	Lone->SetBasicMaterial(0, Own);
	Lone->SetShaderType(EVornicShaderType::eClipping);
	// No other user has to be protected here, so no copy is made: the same object moves to the
	// clipping master and later back to Default.
	EXPECT_EQ(Slot0(Lone), Own);
	EXPECT_EQ(Own->GetParent(), Data->GetUnrealMaterial(TEXT("Default_Clipping")));
	Lone->SetShaderType(EVornicShaderType::ePlain);
	EXPECT_EQ(Own->GetParent(), Data->GetUnrealMaterial(TEXT("Default")));

	// Copies carry the shader type onto their own material.
	Cube->SetShaderType(EVornicShaderType::eClipping);
	AVornic3DObjectNode* Copy = Cast<AVornic3DObjectNode>(Cube->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetShaderType(), EVornicShaderType::eClipping);
	// CopyNode gives the copy a material actor of its own, and its slot must be attached to that
	// actor, not to the source's.
	ASSERT_NE(Copy->GetMaterial(), Material);
	EXPECT_EQ(Copy->AppliedMaterialGUID, Copy->GetMaterial()->GetEntityGuid());
	EXPECT_EQ(Slot0(Copy)->GetAttachedParent(), Copy->GetMaterial());
	EXPECT_EQ(Slot0(Copy)->GetParent(), Data->GetUnrealMaterial(TEXT("Default_Clipping")));
}

TEST_F(ObjectNodeMaterialTest, TheGlowIsPreparedOnTheNodesOwnCopy)
{
	AVornicMaterial* Material = MaterialActor();
	UVornicBasicMaterial* Shared = Material->BasicMaterial;
	AVornic3DObjectNode* Cube = Node();
	AVornic3DObjectNode* Other = Node();
	Cube->SetMaterial(Material);
	Other->SetMaterial(Material);

	// Preparing swaps the node's slot to a copy attached to the same actor before any glow is
	// drawn. The other node goes on showing the shared material.
	Cube->PrepareNodeGlowing();
	EXPECT_TRUE(Cube->IsGlowPrepared());
	UVornicBasicMaterial* Own = Slot0(Cube);
	ASSERT_NE(Own, Shared);
	EXPECT_EQ(Own->GetAttachedParent(), Material);
	EXPECT_EQ(Slot0(Other), Shared);
	Cube->PrepareNodeGlowing();
	EXPECT_EQ(Slot0(Cube), Own) << "a prepared glow is not prepared again";

	Cube->GlowNode();
	float Glow = 0.f;
	// Passes when the shared material has no IsGlow override at all or has one that is 0.
	EXPECT_FALSE(Shared->GetScalarOverride(TEXT("IsGlow"), Glow) && Glow != 0.f) << "the shared material never glows";
	Material->Multicast_ChangeMaterialColor(FLinearColor::Blue, 0);
	EXPECT_TRUE(FVornicMaterialUtils::GetBaseColor(Own).Equals(FLinearColor::Blue)) << "the copy follows its material";

	// A node without any material actor prepares nothing.
	AVornic3DObjectNode* Bare = Node();
	Bare->PrepareNodeGlowing();
	EXPECT_FALSE(Bare->IsGlowPrepared());
}

TEST_F(ObjectNodeMaterialTest, ViewerHiddenNodesAreListedAndShownAsGhosts)
{
	UVornicViewerSceneManager* Manager = World->GameState->GetSceneManager();
	ASSERT_NE(Manager, nullptr);
	AVornic3DObjectNode* Cube = Node();
	UVornicStaticMeshComponent* Mesh = Cube->GetStaticMeshComponent();

	// The last argument decides whether the hidden node goes into the manager's list; the same
	// call with false further down takes it out.
	Cube->SetViewerVisibility(false, false, true);
	EXPECT_TRUE(Manager->GetViewerInvisibleNodes().Contains(Cube));
	EXPECT_FALSE(Mesh->IsVisible());
	Cube->ShowViewerInvisible(true);
	// An override of 2 marks the ghost and -1 means none. The mesh becomes visible for the ghost
	// although the node itself stays hidden from the viewer.
	EXPECT_EQ(Mesh->RenderStateOverride, 2);
	EXPECT_TRUE(Mesh->IsVisible());
	Cube->ShowViewerInvisible(false);
	EXPECT_EQ(Mesh->RenderStateOverride, -1);
	EXPECT_FALSE(Mesh->IsVisible());

	// Untracked hiding and showing leave the list; a hidden node that ends leaves it too.
	Cube->SetViewerVisibility(false, false, false);
	EXPECT_FALSE(Manager->GetViewerInvisibleNodes().Contains(Cube));
	Cube->SetViewerVisibility(false, false, true);
	// Showing the node removes it even when the call is tracked: only hidden nodes belong in the
	// list.
	Cube->SetViewerVisibility(true, false, true);
	EXPECT_TRUE(Manager->GetViewerInvisibleNodes().IsEmpty());
	Cube->SetViewerVisibility(false, false, true);
	// Listed again first, so that the empty list afterwards is due to the node's end and would
	// otherwise hold a destroyed node.
	Cube->Destroy();
	EXPECT_TRUE(Manager->GetViewerInvisibleNodes().IsEmpty());

	// A node shown by the gizmo is only one that is visible itself.
	AVornic3DObjectNode* Hidden = Node();
	// Hidden by its own visibility as well as for the viewer, so asking for the ghost leaves the
	// override at -1.
	Hidden->SetVisibility(false, false);
	Hidden->SetViewerVisibility(false, false, true);
	Hidden->ShowViewerInvisible(true);
	EXPECT_EQ(Hidden->GetStaticMeshComponent()->RenderStateOverride, -1);

	// An avatar's nodes are never listed.
	AVornicDocumentNode* Document = Data->GetPackage(UVornicData::MainPackageID)->GetDocumentNode();
	ASSERT_NE(Document, nullptr);
	// The flag sits on the document. Part is tied to it through the main package in its GUID,
	// since Node() sets no parent.
	Document->bIsAvatar = true;
	AVornic3DObjectNode* Part = Node();
	Part->SetViewerVisibility(false, false, true);
	EXPECT_FALSE(Manager->GetViewerInvisibleNodes().Contains(Part));
}

TEST_F(ObjectNodeMaterialTest, AVideoSurfaceGetsItsSoundAndActionAndCopiesGetTheirOwn)
{
	AVornicVideoMaterial* Video = MaterialActor<AVornicVideoMaterial>();
	FSoundAttenuationSettings Settings;
	Settings.bSpatialize = true;
	Video->SetSoundAttenuationSettings(&Settings);
	AVornic3DObjectNode* Screen = Node();
	// This one call starts the player, makes the sound component on the mesh and adds the video
	// action on Channel2. The material's sound settings are therefore set before it.
	Screen->SetMaterial(Video);
	EXPECT_EQ(Screen->GetNodeTypeInfo(), TEXT("SceneNode/3DObject/Video"));
	ASSERT_NE(Video->GetMediaPlayer(), nullptr) << "the node starts the video";
	ASSERT_NE(Screen->MediaSoundComponent, nullptr);
	EXPECT_EQ(Screen->MediaSoundComponent->GetMediaPlayer(), Video->GetMediaPlayer());
	EXPECT_TRUE(Screen->MediaSoundComponent->bAllowSpatialization);
	EXPECT_EQ(Screen->MediaSoundComponent->AttenuationSettings, Screen->VideoSoundAttenuation);
	EXPECT_EQ(Screen->MediaSoundComponent->GetAttachParent(), Screen->GetStaticMeshComponent());
	auto* Action = Cast<UVornicActionVideoComponent>(Screen->GetInteractionComponent(TriggerChannel::Channel2));
	ASSERT_NE(Action, nullptr);
	EXPECT_EQ(Action->GetVideoMaterial(), Video);
	EXPECT_EQ(Action->GetChannel(), TriggerChannel::Channel2);

	AVornic3DObjectNode* Copy = Cast<AVornic3DObjectNode>(Screen->CopyNode(false));
	ASSERT_NE(Copy, nullptr);
	AVornicVideoMaterial* CopiedVideo = Cast<AVornicVideoMaterial>(Copy->GetMaterial());
	ASSERT_NE(CopiedVideo, nullptr);
	EXPECT_NE(CopiedVideo, Video);
	ASSERT_NE(Copy->MediaSoundComponent, nullptr);
	// The copy's sound has to follow the copy's own player; bound to the source's player it would
	// play the sound of another screen.
	EXPECT_EQ(Copy->MediaSoundComponent->GetMediaPlayer(), CopiedVideo->GetMediaPlayer());

	// A mute, non-interactive video has neither.
	AVornicVideoMaterial* Quiet = MaterialActor<AVornicVideoMaterial>();
	// Both flags are set before the node takes the material, because that is when the sound and
	// the action are made.
	Quiet->SetMute(true);
	Quiet->SetNotInteractive(true);
	AVornic3DObjectNode* Plain = Node();
	Plain->SetMaterial(Quiet);
	EXPECT_EQ(Plain->MediaSoundComponent, nullptr);
	EXPECT_EQ(Plain->GetInteractionComponent(TriggerChannel::Channel2), nullptr);
}

// Unlike CopyNode, LoadNodeCopyFrom keeps the source's material actor and mesh data. Only the
// shader variant is separate for each node.
TEST_F(ObjectNodeMaterialTest, ALoadedCopyTakesTheSourcesMeshAndSharesItsMaterial)
{
	AVornicMaterial* Material = MaterialActor();
	AVornic3DObjectNode* Source = Node();
	Source->SetMaterial(Material);
	Source->SetShaderType(EVornicShaderType::eClipping);
	// A response set by hand on the source, so that finding it on the target shows the mesh
	// settings were carried over.
	Source->GetStaticMeshComponent()->SetCollisionResponseToChannel(ECC_Camera, ECR_Overlap);
	AVornic3DObjectNode* Target = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Target->LoadNodeCopyFrom(Source);
	EXPECT_EQ(Target->GetStaticMeshComponent()->GetCollisionResponseToChannel(ECC_Camera), ECR_Overlap);
	EXPECT_EQ(Target->GetGeometry(0), Source->GetGeometry(0));
	EXPECT_EQ(Target->GetStaticMeshComponent()->VornicMeshBodySetup, Source->GetStaticMeshComponent()->VornicMeshBodySetup);
	EXPECT_EQ(Target->GetMaterial(), Material);
	EXPECT_EQ(Target->GetShaderType(), EVornicShaderType::eClipping);
	EXPECT_NE(Slot0(Target), Slot0(Source)) << "each node clips on its own copy";
	EXPECT_TRUE(Target->GetOverallBoundingBox().Equals(FBox(FVector(-1), FVector(1)), 1e-6));

	// Without an own material actor the node answers the actor its slot's material belongs to.
	AVornic3DObjectNode* Borrower = Node();
	// Borrower gets only a basic material, the target's variant. GetMaterial() finds the actor
	// through the variant's attachment, while the internal query below answers null because the
	// node has no actor of its own.
	Borrower->SetBasicMaterial(0, Slot0(Target));
	EXPECT_EQ(Borrower->GetMaterial(), Material);
	EXPECT_EQ(Borrower->GetMaterial_Internal(0, true), nullptr);

	// A highlighted node outlines a translucent material as soon as its slot takes it.
	ASSERT_TRUE(Target->SetGeometry(1, MakeBoxGeometry(FVector(2), FVector(3)), true));
	Target->SetNodeHighlight(5, false, false);
	// Slot 1 has geometry but no translucent material yet, so the highlight has nothing to
	// outline. Setting the glass adds the section without a second highlight call.
	EXPECT_EQ(Target->GetTranslucentMeshComponent()->GetNumMeshSections(), 0);
	UVornicBasicMaterial* Glass = Basic(TEXT("DefaultTranslucent"));
	ASSERT_TRUE(Glass->IsTranslucent());
	Target->SetBasicMaterial(1, Glass);
	EXPECT_EQ(Target->GetTranslucentMeshComponent()->GetNumMeshSections(), 1);

	// Only a static node makes both mesh components static.
	for (UVornicStaticMeshComponent* Mesh : {Target->GetStaticMeshComponent(), Target->GetTranslucentMeshComponent()})
	{
		// Both meshes are made movable first, so that being static afterwards can only come from
		// ApplyNodeMobility.
		Mesh->SetMobility(EComponentMobility::Movable);
	}
	Target->ApplyNodeMobility(EComponentMobility::Static);
	EXPECT_EQ(Target->GetStaticMeshComponent()->Mobility, EComponentMobility::Static);
	EXPECT_EQ(Target->GetTranslucentMeshComponent()->Mobility, EComponentMobility::Static);
}

namespace
{
	// The index of the client that joins the room; it selects whose copy of an actor is looked at.
	constexpr int32 Ada = 1;

	// Runs a host with a connected client. Materials and nodes are made and changed on the host,
	// and the results are read from the client's copies.
	class ObjectNodeRoom : public VornicNodeTests::FNodeRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			// A fatal assertion inside OpenRoom returns only from OpenRoom, so SetUp has to check
			// for it before it uses the session.
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			PrepareClientScene(Ada);
		}

		// Makes a material that replicates, and registers it in the host's package so that it can
		// be found by its GUID.
		AVornicMaterial* HostMaterial()
		{
			AVornicMaterial* Material = Host->SpawnActor<AVornicMaterial>();
			Material->SetReplicates(true);
			Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddEntity(FVornicEntityRef(Material));
			return Material;
		}
	};
}

TEST_F(ObjectNodeRoom, AClientTakesTheMaterialTheHostNames)
{
	AVornicMaterial* First = HostMaterial();
	AVornicMaterial* Second = HostMaterial();
	AVornic3DObjectNode* Node = HostSpawn<AVornic3DObjectNode>(TEXT("Chair"));
	Node->SetMaterial(First);
	Node->FinalizeLoad();
	// The replicated record names the material by GUID, not by pointer; each side looks up its own
	// actor for it.
	EXPECT_EQ(Node->Rep3DObjectProperties.MaterialGUID, First->GetEntityGuid());

	AVornicMaterial* FirstOnAda = nullptr;
	AVornicMaterial* SecondOnAda = nullptr;
	// The condition also fills both pointers. Waiting for both materials first means that the
	// node's material can be resolved when the client loads it.
	ASSERT_TRUE(Session->TickUntil([&] { return (FirstOnAda = CopyOn(Ada, First)) && (SecondOnAda = CopyOn(Ada, Second)); }));
	AVornic3DObjectNode* OnAda = Arrived(Ada, Node);
	ASSERT_NE(OnAda, nullptr);
	EXPECT_EQ(OnAda->GetMaterial(), FirstOnAda) << "loading applies the replicated material";

	Node->SetMaterial(Second);
	ASSERT_TRUE(Session->TickUntil([&] { return OnAda->GetMaterial() == SecondOnAda; }));
	// Changing material must move the node from one actor's list of users to the other's.
	EXPECT_FALSE(FirstOnAda->Get3DObjedctsUsingThisMaterial().Contains(OnAda));
	EXPECT_TRUE(SecondOnAda->Get3DObjedctsUsingThisMaterial().Contains(OnAda));

	// A GUID the client cannot resolve is kept as applied and not retried.
	const FVornicGUID Unknown = FVornicGUID::Generate(UVornicData::MainPackageID);
	// Written straight into the client's record, with the notify called by hand, because no
	// material with this GUID exists on either side.
	OnAda->Rep3DObjectProperties.MaterialGUID = Unknown;
	OnAda->OnRep_3DObjectProperties();
	EXPECT_EQ(OnAda->AppliedMaterialGUID, Unknown);
	// Only the applied GUID moves on; the node goes on showing the last material that could be
	// resolved.
	EXPECT_EQ(OnAda->GetMaterial(), SecondOnAda);
}
