/*
 * Applies a recorded set of values to a loaded scene: transforms, morph weights, materials,
 * lights, rendering info, player view and visibility. SetupSceneState narrows the recorded keys to
 * what lies under the considered roots. Apply, on the authority, ends grabs on affected nodes and
 * multicasts to Apply_Internal, which lets the initial state put its values back under the same
 * roots before laying its own on top. ApplyCaughtUp and ApplyForwarded run that pass on one
 * machine, without moving the view or animating. A value list counts only if its first entry is at
 * frame 0.
 */
#include "SceneNodes/Components/VornicSceneState.h"

#include "Components/LightComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Dom/JsonObject.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicMaterial.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	AVornicTransformNode* LiveNode(const TWeakObjectPtr<AVornicTransformNode>& Weak)
	{
		AVornicTransformNode* Node = Weak.Get();
		return IsValid(Node) ? Node : nullptr;
	}

	// Records the key of the node's transform record, not of the node itself, because
	// TransformKeyFrames is looked up by that key. Node must not be null; a node without a
	// transform adds nothing.
	void AddTransformKey(const AVornicTransformNode* Node, TSet<FVornicGUID>& Out)
	{
		if (const TSharedPtr<FVornicTransform> Transform = Node->GetVornicTransform())
		{
			Out.Add(Transform->GetEntityGuid());
		}
	}

	// The keys a scene state can set under the roots: the roots themselves, then, breadth first,
	// every node's shared transform, the material actor of its first slot, its light record and, for
	// a skinned mesh, the morph targets of its first geometry. Putting back the initial values walks
	// only from roots that have a shared transform of their own (bRootsNeedTransform).
	TSet<FVornicGUID> CollectSubtreeKeys(const UVornicData& Data, const TArray<FVornicGUID>& Roots, bool bRootsNeedTransform)
	{
		TSet<FVornicGUID> Kept;
		TArray<AVornicTransformNode*> Queue;
		for (const FVornicGUID& Key : Roots)
		{
			const FVornicEntityRef* Ref = Data.GetEntityRef(Key);
			AVornicTransformNode* Root = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
			if (IsValid(Root) && (!bRootsNeedTransform || Root->GetVornicTransform()))
			{
				Kept.Add(Key);
				Queue.Add(Root);
			}
		}
		// The queue grows while it is walked, so the loop goes by index and reads Num() afresh
		// each round. A root that lies beneath another root is walked twice; the set absorbs the
		// repeats.
		for (int32 Next = 0; Next < Queue.Num(); ++Next)
		{
			AVornicTransformNode* Node = Queue[Next];
			AddTransformKey(Node, Kept);
			if (AVornic3DObjectNode* Object3D = Cast<AVornic3DObjectNode>(Node))
			{
				if (const AVornicMaterial* Material = Object3D->GetMaterial(); IsValid(Material))
				{
					Kept.Add(Material->GetEntityGuid());
				}
			}
			if (const AVornic3DSkeletalObjectNode* Skinned = Cast<AVornic3DSkeletalObjectNode>(Node))
			{
				const TSharedPtr<FVornicGeometry> Geometry = Skinned->GetGeometry(0);
				if (const FVornicMorphingTable* Morphs = Geometry ? Geometry->MorphingTable.Get() : nullptr)
				{
					for (int32 Index = 0; Index < Morphs->GetNumMorphTargets(); ++Index)
					{
						if (const FVornicMorphingTarget* Target = Morphs->GetMorphTarget(uint32(Index)))
						{
							Kept.Add(Target->GetEntityGuid());
						}
					}
				}
			}
			if (const AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Node))
			{
				if (const TSharedPtr<FVornicLight> Record = Light->GetLightRecord())
				{
					Kept.Add(Record->GetEntityGuid());
				}
			}
			for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren())
			{
				if (AVornicTransformNode* Live = LiveNode(Child))
				{
					Queue.Add(Live);
				}
			}
		}
		return Kept;
	}

	// Looks only at the first entry of the list: (0, a), (10, b) yields a, while (5, a), (0, b)
	// yields null. The result points into the map's own array, so it holds only until that map
	// changes.
	template <typename TValue>
	const TValue* FirstValueAtFrameZero(const TMap<FVornicGUID, TArray<TPair<int32, TValue>>>& Keys, const FVornicGUID& Key)
	{
		const TArray<TPair<int32, TValue>>* Found = Keys.Find(Key);
		return Found && Found->Num() > 0 && (*Found)[0].Key == 0 ? &(*Found)[0].Value : nullptr;
	}

	// Finds entities that are not UObjects; a key that names an actor gives null here and has to
	// go through GetUObjectEntity. The returned pointer is borrowed.
	IVornicObject* PlainObject(const UVornicData& Data, const FVornicGUID& Key)
	{
		const FVornicEntityRef* Ref = Data.GetEntityRef(Key);
		return Ref && !Ref->IsUObject() ? Ref->GetVornicObject().Get() : nullptr;
	}

	// The values one state keys, set on the scene; keys that do not resolve to their kind are skipped.
	struct FStateValues
	{
		const AVornicSceneState& State;
		const UVornicData& Data;

		// Excluded names keys that a later pass will set. The initial state is given the applying
		// state's TransformGuids here, so a node goes straight to its new place instead of being
		// sent to its initial one first.
		void SetTransforms(const TSet<FVornicGUID>& Keys, bool bAnimate, const TSet<FVornicGUID>* Excluded) const
		{
			for (const FVornicGUID& Key : Keys)
			{
				const TArray<FVornicTransformKeyFrame>* Frames = State.TransformKeyFrames.Find(Key);
				if ((Excluded && Excluded->Contains(Key)) || !Frames || Frames->Num() == 0 || (*Frames)[0].Frame != 0)
				{
					continue;
				}
				IVornicObject* Object = PlainObject(Data, Key);
				if (Object && Object->GetEntityType() == FVornicTransform::EntityType)
				{
					FVornicTransform* Transform = static_cast<FVornicTransform*>(Object);
					Transform->SetTransform((*Frames)[0].Matrix, true, bAnimate, true);
					Transform->ResetMobility();
				}
			}
		}
		void SetMorphs(const TSet<FVornicGUID>& Keys) const
		{
			for (const FVornicGUID& Key : Keys)
			{
				const double* Weight = FirstValueAtFrameZero(State.MorphKeyFrames, Key);
				FVornicMorphingTarget* Target = Weight ? dynamic_cast<FVornicMorphingTarget*>(PlainObject(Data, Key)) : nullptr;
				if (Target)
				{
					Target->UpdateWeight(*Weight);
				}
			}
		}
		void SetMaterials(const TSet<FVornicGUID>& Keys) const
		{
			for (const FVornicGUID& Key : Keys)
			{
				// A key without a frame-0 value leaves the material as it is.
				UVornicBasicMaterial* const* Basic = FirstValueAtFrameZero(State.MaterialKeyFrames, Key);
				// Basic points at the stored pointer, so a null Basic means that there is no
				// frame-0 entry, not that the entry holds no material.
				if (AVornicMaterial* Material = Basic ? Data.GetUObjectEntity<AVornicMaterial>(Key) : nullptr; IsValid(Material))
				{
					Material->SetBasicMaterial(*Basic, true);
				}
			}
		}
		void SetLights(const TSet<FVornicGUID>& Keys) const
		{
			for (const FVornicGUID& Key : Keys)
			{
				// A key without a frame-0 value leaves the light as it is.
				ULightComponent* const* Component = FirstValueAtFrameZero(State.LightKeyFrames, Key);
				if (FVornicLight* Light = Component ? dynamic_cast<FVornicLight*>(PlainObject(Data, Key)) : nullptr)
				{
					Light->SetLight(*Component);
				}
			}
		}
	};

	// Intersects the two sets into a new one: {A, B, C} with Kept {B, D} gives {B}. Callers may
	// therefore assign the result to the very set they passed in.
	TSet<FVornicGUID> KeptOnly(const TSet<FVornicGUID>& Keys, const TSet<FVornicGUID>& Kept)
	{
		TSet<FVornicGUID> Out;
		for (const FVornicGUID& Key : Keys)
		{
			if (Kept.Contains(Key))
			{
				Out.Add(Key);
			}
		}
		return Out;
	}

	UVornicData* LiveData(const AVornicViewerGameState* GameState)
	{
		UVornicData* Data = IsValid(GameState) ? GameState->GetVornicData() : nullptr;
		return IsValid(Data) ? Data : nullptr;
	}
}

AVornicSceneState::AVornicSceneState()
{
	// Without replication the multicast in Apply would not reach clients.
	bReplicates = true;
}

// Narrowing is permanent: keys outside the roots leave the sets for good. The scene data has to be
// loaded by then, since a root that does not resolve contributes no keys and its values would be
// dropped.
void AVornicSceneState::SetupSceneState()
{
	bSetUp = true;
	// Roots that were recorded but came out empty leave nothing to apply unless rendering info or
	// the camera is wanted. If no roots were recorded at all, an empty list does not disable the
	// state.
	if (!bIsInitialSceneState && bRootsRecorded && ConsideredRoots.Num() == 0 && !bApplyRenderingInfo && !bApplyCamera)
	{
		bCanApply = false;
	}
	const UVornicData* Data = LiveData(GameState);
	// The initial state keeps all its keys, because another state may ask it to restore other
	// roots. An empty root list also leaves the sets whole.
	if (!bCanApply || bIsInitialSceneState || ConsideredRoots.Num() == 0 || !Data)
	{
		return;
	}
	const TSet<FVornicGUID> Kept = CollectSubtreeKeys(*Data, ConsideredRoots, false);
	TransformGuids = KeptOnly(TransformGuids, Kept);
	MorphGuids = KeptOnly(MorphGuids, Kept);
	MaterialGuids = KeptOnly(MaterialGuids, Kept);
	LightGuids = KeptOnly(LightGuids, Kept);
}

// Writes only the identity of the state as condensed JSON: a type tag, the package number and the
// lower-case hyphenated guid. None of the recorded values go into the string.
FString AVornicSceneState::Save() const
{
	TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetStringField(TEXT("type"), TEXT("SceneState"));
	Object->SetNumberField(TEXT("package_id"), double(GetEntityGuid().PackageID));
	Object->SetStringField(TEXT("guid"), GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower());
	FString Out;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out);
	FJsonSerializer::Serialize(Object, Writer);
	return Out;
}

void AVornicSceneState::Apply()
{
	if (!bCanApply || GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 5.0f, FColor::Blue, FString::Printf(TEXT("AVornicSceneState::Apply %s"), *GetSceneStateName()));
	}
	// Grabs end before the multicast, so the values do not arrive while a player is still dragging
	// an affected node.
	PreApplySceneState();
	Multicast_Apply_Internal();
}

// Applies the state on this machine alone, with no multicast. The guards put both flags back on
// return, so a later Apply still moves the view and animates.
void AVornicSceneState::ApplyCaughtUp()
{
	if (!bCanApply)
	{
		return;
	}
	// Must precede PreApplySceneState: ReleasesHeldNode reads this flag and would let go of every
	// held node if it were still set.
	TGuardValue<bool> KeepCamera(bApplyCamera, false);
	TGuardValue<bool> KeepAnimation(bApplyTransformAnimation, false);
	PreApplySceneState();
	Apply_Internal();
}

// Differs from ApplyCaughtUp only in that bApplyingForwarded keeps Apply_Internal from
// broadcasting OnSceneStateApplied.
void AVornicSceneState::ApplyForwarded()
{
	TGuardValue<bool> Forwarded(bApplyingForwarded, true);
	ApplyCaughtUp();
}

void AVornicSceneState::PreApplySceneState()
{
	if (!IsValid(this) || GetLocalRole() != ROLE_Authority)
	{
		return;
	}
	UVornicData* Data = LiveData(GameState);
	if (Data && bApplyTransforms)
	{
		EndGrabsOfMovedNodes(*Data);
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->ReleaseRoomModels([this](AVornicTransformNode* Node) { return ReleasesHeldNode(Node); });
	}
}

// Tells whether applying this state should take Node out of a player's hand. With roots {A} and
// the chain A > B > C, a held C walks up C, B, A and yields true; a node outside that chain
// reaches a null parent and yields false.
bool AVornicSceneState::ReleasesHeldNode(const AVornicTransformNode* Node) const
{
	if (!IsValid(Node))
	{
		return false;
	}
	if (bApplyCamera)
	{
		return true;
	}
	if (!bApplyHiddenAttributes || bIsInitialSceneState)
	{
		return false;
	}
	if (ConsideredRoots.Num() == 0)
	{
		return IdsOfNodesShownAtCreationTime.Num() > 0;
	}
	for (const AVornicTransformNode* Walk = Node; Walk; Walk = Walk->GetParentNode())
	{
		if (!IsValid(Walk))
		{
			return false;
		}
		if (ConsideredRoots.Contains(Walk->GetEntityGuid()))
		{
			return true;
		}
	}
	return false;
}

void AVornicSceneState::EndGrabsOfMovedNodes(UVornicData& Data)
{
	TSet<FVornicGUID> Moved;
	for (const FVornicGUID& Key : ConsideredRoots)
	{
		UVornicPackage* Package = Key.IsValid() ? Data.GetPackage(Key.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Key) : nullptr;
		AVornicTransformNode* Root = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
		if (!IsValid(Root) || !Root->GetVornicTransform())
		{
			continue;
		}
		AddTransformKey(Root, Moved);
		for (const TWeakObjectPtr<AVornicTransformNode>& Below : Root->GetRecursiveChildren())
		{
			if (AVornicTransformNode* Live = LiveNode(Below))
			{
				AddTransformKey(Live, Moved);
			}
		}
	}
	// Two calls because the sets differ: Moved covers what the initial state may put back under
	// the roots, TransformGuids what this state sets itself, which is the only part left when
	// there are no roots.
	EndGrabAnimationNodes(Moved);
	EndGrabAnimationNodes(TransformGuids);
}

void AVornicSceneState::Multicast_Apply_Internal_Implementation()
{
	Apply_Internal();
}

void AVornicSceneState::Apply_Internal()
{
	++NumApplied;
	AVornicSceneState* Initial = InitialSceneState.Get();
	if (!bIsInitialSceneState && IsValid(Initial))
	{
		// The flags passed are this state's own, so only the kinds of value it applies are put
		// back. With no considered roots the walk finds no keys and nothing is restored.
		Initial->ApplyToTheseGuidsOnly(ConsideredRoots, bApplyTransforms, bApplyTransformAnimation, bApplyMaterials, bApplyLights, &TransformGuids);
	}
	UVornicData* Data = LiveData(GameState);
	if (!Data)
	{
		return;
	}
	if (bApplyRenderingInfo)
	{
		GameState->ApplyRenderInfo(RenderInfo);
	}
	UWorld* World = GetWorld();
	if (bApplyCamera && GameState->HasAuthority() && World)
	{
		if (AVornicViewerGameMode* GameMode = Cast<AVornicViewerGameMode>(World->GetAuthGameMode()))
		{
			FRotator View = CameraDirection.Rotation();
			View.Roll = 0.0;
			GameMode->TeleportAllPlayersTo(CameraLocation, View);
		}
	}
	const FStateValues Values{*this, *Data};
	if (bApplyTransforms)
	{
		Values.SetTransforms(TransformGuids, bApplyTransformAnimation, nullptr);
		Values.SetMorphs(MorphGuids);
	}
	if (bApplyMaterials)
	{
		Values.SetMaterials(MaterialGuids);
	}
	if (bApplyLights)
	{
		Values.SetLights(LightGuids);
	}
	if (bApplyHiddenAttributes && !bIsInitialSceneState)
	{
		ApplyVisibility(*Data);
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteSceneState(GetEntityGuid(), bIsInitialSceneState);
	}
	// Comes last, so listeners find the values already in place.
	if (!bApplyingForwarded)
	{
		OnSceneStateApplied.Broadcast();
	}
}

void AVornicSceneState::ApplyVisibility(UVornicData& Data)
{
	// With both lists empty the hiding pass below would take the whole scene away, so nothing is
	// touched.
	if (IdsOfNodesShownAtCreationTime.Num() == 0 && ConsideredRoots.Num() == 0)
	{
		return;
	}
	TArray<TWeakObjectPtr<AVornicTransformNode>> Nodes;
	if (ConsideredRoots.Num() > 0)
	{
		for (const FVornicGUID& Key : ConsideredRoots)
		{
			if (AVornicTransformNode* Root = Data.GetUObjectEntity<AVornicTransformNode>(Key))
			{
				Nodes.Add(Root);
			}
		}
	}
	else if (const UVornicViewerSceneManager* Scenes = GameState->GetSceneManager())
	{
		Scenes->ListSceneChildren(Nodes);
	}
	// Breadth first below the starting nodes; a node being destroyed gives no children.
	for (int32 Next = 0; Next < Nodes.Num(); ++Next)
	{
		if (const AVornicTransformNode* Node = LiveNode(Nodes[Next]))
		{
			Nodes.Append(Node->GetChildren().Array());
		}
	}
	const TSet<FVornicGUID> Shown(IdsOfNodesShownAtCreationTime);
	// Hiding comes before showing, so that a hide higher up cannot undo the showing of a listed
	// node.
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Nodes)
	{
		AVornicTransformNode* Node = LiveNode(Weak);
		if (Node && !Shown.Contains(Node->GetEntityGuid()) && Node->IsVisible(false))
		{
			Node->SetVisibility(false, true);
		}
	}
	for (const FVornicGUID& Key : IdsOfNodesShownAtCreationTime)
	{
		AVornicTransformNode* Node = Data.GetUObjectEntity<AVornicTransformNode>(Key);
		if (IsValid(Node) && !Data.IsViewerStartGUID(Key) && !Node->IsVisible(false))
		{
			Node->SetVisibility(true, false);
		}
	}
}

// Called on the initial state by the state being applied. The narrowed sets are temporaries, so
// this state's own sets stay whole for the next caller with other roots.
void AVornicSceneState::ApplyToTheseGuidsOnly(const TArray<FVornicGUID>& Roots, bool bInApplyTransforms, bool bAnimateTransforms,
	bool bInApplyMaterials, bool bInApplyLights, const TSet<FVornicGUID>* ExcludedTransforms) const
{
	const UVornicData* Data = LiveData(GameState);
	if (!Data)
	{
		return;
	}
	const TSet<FVornicGUID> Kept = CollectSubtreeKeys(*Data, Roots, true);
	const FStateValues Values{*this, *Data};
	if (bInApplyTransforms)
	{
		Values.SetTransforms(KeptOnly(TransformGuids, Kept), bAnimateTransforms, ExcludedTransforms);
		Values.SetMorphs(KeptOnly(MorphGuids, Kept));
	}
	if (bInApplyMaterials)
	{
		Values.SetMaterials(KeptOnly(MaterialGuids, Kept));
	}
	if (bInApplyLights)
	{
		Values.SetLights(KeptOnly(LightGuids, Kept));
	}
}
