// The scene manager's part of the scene graph: the scene root, copies, deletion, bounds and
// replacement of subtrees, and the set of cameras and still pictures of captures.
#include "Managers/VornicViewerSceneManager.h"

#include "Components/SceneCaptureComponent2D.h"
#include "Components/SceneComponent.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicNodeTreeDepth.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicSceneCapture2D.h"

#include <cstring>

namespace
{
	// Stricter than IsValid alone: a node whose destruction has begun is still an object, but must
	// not be copied or attached to.
	bool IsLive(const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed(); }

	// True when the node has an interaction component on any channel.
	bool HasInteractions(const AVornicTransformNode* Node)
	{
		for (uint8 Channel = uint8(TriggerChannel::Channel0); Channel < uint8(TriggerChannel::NUM_OF_CHANNELS); ++Channel)
		{
			if (Node->GetInteractionComponent(TriggerChannel(Channel)))
			{
				return true;
			}
		}
		return false;
	}

	// The unit vector of V, the zero vector for one shorter than 1e-4 (squared length 1e-8).
	FVector Unit(const FVector& V)
	{
		const double Squared = V.SizeSquared();
		if (Squared == 1.0)
		{
			return V;
		}
		return Squared < 1e-8 ? FVector::ZeroVector : V / FMath::Sqrt(Squared);
	}

	// The index of the edge with the greatest horizontal length (ties: 0 over 1, 2 over 1).
	int32 LongestHorizontal(const FVector Edges[3])
	{
		// Height is left out, so a purely vertical edge has length 0 and can win only if no other
		// edge has a horizontal part.
		const double L0 = FVector2D(Edges[0].X, Edges[0].Y).Size();
		const double L1 = FVector2D(Edges[1].X, Edges[1].Y).Size();
		const double L2 = FVector2D(Edges[2].X, Edges[2].Y).Size();
		if (L1 > L0)
		{
			return L2 >= L1 ? 2 : 1;
		}
		return L2 > L0 ? 2 : 0;
	}
}

AVornicDocumentNode* UVornicViewerSceneManager::GetTheScene() const
{
	AVornicDocumentNode* Root = TheScene.Get();
	return IsValid(Root) && !Root->IsActorBeingDestroyed() ? Root : nullptr;
}

void UVornicViewerSceneManager::ListSceneChildren(TArray<TWeakObjectPtr<AVornicTransformNode>>& Out) const
{
	if (const AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene()))
	{
		Out.Append(Root->GetChildren().Array());
	}
}

// Copies or instances a subtree under the scene root, whatever parent the source has, and puts the
// new root where the source stands in the world. Returns null when the source is not live or its
// root could not be copied.
AVornicTransformNode* UVornicViewerSceneManager::CopySubTree(AVornicTransformNode* Node, bool bInstance, bool bCopyActions, bool bAnnounce)
{
	if (!IsLive(Node))
	{
		return nullptr;
	}
	const USceneComponent* SourceBase = Node->GetBaseComponent();
	// Read before the copy is made. The source's world placement is needed because its relative
	// one refers to a parent the copy does not get.
	const FTransform Placed = SourceBase ? SourceBase->GetComponentTransform() : Node->GetActorTransform();
	AVornicTransformNode* SceneRoot = Cast<AVornicTransformNode>(GetTheScene());
	AVornicTransformNode* Root = bInstance ? InstanceNodeSubTree_Internal(Node, SceneRoot, bCopyActions, false)
										   : CopyNodeSubTree_Internal(Node, SceneRoot, bCopyActions, false);
	if (!IsLive(Root))
	{
		return nullptr;
	}
	Root->SetNodeName(Node->GetNodeName() + (bInstance ? TEXT("_Instance") : TEXT("_Copy")));
	Root->SetNodeTransform_Internal(Placed, false, true);
	// The node's transform record is brought into line with the component's new relative
	// placement, without triggering an update. A node that holds a scene-local pose is left out,
	// as its pose is kept differently.
	if (!Root->HoldsSceneLocalPose())
	{
		const TSharedPtr<FVornicTransform> Record = Root->GetVornicTransform();
		const USceneComponent* Base = Root->GetBaseComponent();
		if (Record && Base)
		{
			Record->SetTransformWithoutUpdate(Base->GetRelativeTransform());
		}
	}
	// Announced after naming and placing, so that listeners meet the finished subtree.
	if (bAnnounce)
	{
		AnnounceNodeSubTree(Root);
	}
	return Root;
}

AVornicTransformNode* UVornicViewerSceneManager::CopyNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce)
{
	return CopySubTree(Node, false, bCopyActions, bAnnounce);
}

AVornicTransformNode* UVornicViewerSceneManager::InstanceNodeSubTree(AVornicTransformNode* Node, bool bCopyActions, bool bAnnounce)
{
	return CopySubTree(Node, true, bCopyActions, bAnnounce);
}

AVornicTransformNode* UVornicViewerSceneManager::CopyNodeSubTree_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent,
	bool bCopyActions, bool bNeedsCollision, int32 Depth)
{
	return CopyOrInstance_Internal(Source, NewParent, false, bCopyActions, bNeedsCollision, Depth);
}

AVornicTransformNode* UVornicViewerSceneManager::InstanceNodeSubTree_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent,
	bool bCopyActions, bool bNeedsCollision, int32 Depth)
{
	return CopyOrInstance_Internal(Source, NewParent, true, bCopyActions, bNeedsCollision, Depth);
}

// Makes the new node, attaches and finalizes it, then does the same for the source's children with
// the new node as their parent. A child that cannot be copied is left out with its own subtree,
// while its siblings are still copied.
AVornicTransformNode* UVornicViewerSceneManager::CopyOrInstance_Internal(AVornicTransformNode* Source, AVornicTransformNode* NewParent,
	bool bInstance, bool bCopyActions, bool bNeedsCollision, int32 Depth)
{
	if (!IsLive(Source) || Depth > VornicNodeTree::MaxDepth())
	{
		return nullptr;
	}
	AVornicTransformNode* New = bInstance ? Source->InstanceNode(bCopyActions) : Source->CopyNode(bCopyActions);
	if (!IsLive(New))
	{
		return nullptr;
	}
	// Gadgets equip users; only instances hang them into the copy.
	if (bInstance || (!New->IsA<AVornicVRAdjacentObjectNode>() && !New->IsA<AVornicVRMaskNode>()))
	{
		New->SetInitialParent(NewParent);
		New->SetParent_Internal(NewParent, FAttachmentTransformRules::KeepWorldTransform);
	}
	if (Source->HoldsSceneLocalPose() && New->GetVornicTransform() && IsLive(NewParent))
	{
		// Expresses the source's scene pose relative to the new parent. With the source at X 100
		// and the new parent at X 30, the held offset is 70.
		New->HoldSceneLocal(Source->GetSceneWorldMatrix() * NewParent->GetSceneWorldMatrix().Inverse());
	}
	New->SetReplicates(true);
	New->FinalizeLoad();
	// The need for collision passes down the tree: one node with an interaction component makes
	// the 3D nodes below it get collision too.
	const bool bNeedsCollisionBelow = bNeedsCollision || HasInteractions(New);
	if (AVornic3DObjectNode* Object3D = Cast<AVornic3DObjectNode>(New); bNeedsCollisionBelow && Object3D && !Object3D->Is3DNodeCollisionSetup())
	{
		Object3D->Setup3DNodeCollision();
	}
	if (!bInstance)
	{
		// Copies get the source's clip planes set one by one. Instances are not given them here.
		for (const int32 Plane : Source->GetClippableForPlanes())
		{
			New->Multicast_MakeClippableForPlane(Plane);
		}
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Source->GetChildren())
	{
		if (AVornicTransformNode* Live = Child.Get(); IsLive(Live))
		{
			CopyOrInstance_Internal(Live, New, bInstance, bCopyActions, bNeedsCollisionBelow, Depth + 1);
		}
	}
	return New;
}

void UVornicViewerSceneManager::AnnounceNodeSubTree(AVornicTransformNode* Root)
{
	if (!IsLive(Root))
	{
		return;
	}
	// The root is announced before its descendants. Each of those is tested again first, since a
	// listener may have destroyed it in the meantime.
	AVornicTransformNode::OnNodeAttributesChanged.Broadcast(Root);
	for (const TWeakObjectPtr<AVornicTransformNode>& Below : Root->GetRecursiveChildren())
	{
		if (AVornicTransformNode* Live = Below.Get(); IsLive(Live))
		{
			AVornicTransformNode::OnNodeAttributesChanged.Broadcast(Live);
		}
	}
}

bool UVornicViewerSceneManager::DeleteNodeSubTree(AVornicTransformNode* Node)
{
	return IsValid(Node) && DeleteNodeSubTree_Internal(Node);
}

// Deletes from the leaves up. The first failure stops the deletion and keeps the nodes above it,
// but what was already destroyed stays destroyed.
bool UVornicViewerSceneManager::DeleteNodeSubTree_Internal(AVornicTransformNode* Node, int32 Depth)
{
	if (Depth > VornicNodeTree::MaxDepth())
	{
		return false;
	}
	// Loops over a copy of the child list, because destroying a child can change the list itself.
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren().Array())
	{
		if (AVornicTransformNode* Live = Child.Get(); IsLive(Live) && !DeleteNodeSubTree_Internal(Live, Depth + 1))
		{
			return false;
		}
	}
	// A node already on its way out counts as deleted, so it does not make the whole deletion
	// fail.
	return Node->IsActorBeingDestroyed() || Node->Destroy();
}

// Unites the boxes of the visible nodes of a subtree in the frame given by Reference, the inverse
// of a world placement. An invisible node takes its whole subtree out. Without any geometry the
// box comes back invalid.
FBox UVornicViewerSceneManager::CalcLocalBounds(AVornicTransformNode* Node, const FMatrix& Reference, int32 Depth) const
{
	FBox Box(ForceInit);
	if (!IsValid(Node) || !Node->IsVisible(false) || Depth > VornicNodeTree::MaxDepth())
	{
		return Box;
	}
	if (const UPrimitiveComponent* Bound = Node->GetValidBoundComponent())
	{
		// The box is taken in the component's own space and moved to the target frame by one
		// combined matrix. Boxing it in world axes in between would make a turned object's box
		// larger than needed.
		const FBox Local = Bound->CalcBounds(FTransform::Identity).GetBox();
		Box = Local.TransformBy(Bound->GetComponentTransform().ToMatrixWithScale() * Reference);
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren())
	{
		AVornicTransformNode* Live = Child.Get();
		// A child listed in the scene graph but not attached to this node does not move with it,
		// so it adds nothing to the box.
		if (!IsValid(Live) || !Live->IsAttachedTo(Node))
		{
			continue;
		}
		const FBox ChildBox = CalcLocalBounds(Live, Reference, Depth + 1);
		if (ChildBox.IsValid)
		{
			// An empty box is replaced and not added to, so it cannot pull in the origin.
			Box = Box.IsValid ? Box + ChildBox : ChildBox;
		}
	}
	return Box;
}

// Gives the world centre and the three full edges from the box's minimum corner, neither halved
// nor normalized. A box from (0, 0, 0) to (2, 4, 6) with scale 2 and no rotation has centre (2, 4,
// 6) and edges of length 4, 8 and 12.
void UVornicViewerSceneManager::CalcOBBInfo(const FBox& Box, const FTransform& Transform, FVector& OutCenter, FVector OutAxes[3])
{
	const FVector A = Transform.TransformPosition(Box.Min);
	OutCenter = Transform.TransformPosition(Box.GetCenter());
	OutAxes[0] = Transform.TransformPosition(FVector(Box.Max.X, Box.Min.Y, Box.Min.Z)) - A;
	OutAxes[1] = Transform.TransformPosition(FVector(Box.Min.X, Box.Max.Y, Box.Min.Z)) - A;
	OutAxes[2] = Transform.TransformPosition(FVector(Box.Min.X, Box.Min.Y, Box.Max.Z)) - A;
}

// Fits NewNode into the place of OldNode: same heading, same centre, then shifted so that it
// touches the surfaces the old object touched. The order matters, as each step builds on the
// placement left by the one before. OldNode is not deleted here, and NewNode keeps its scale.
void UVornicViewerSceneManager::ReplaceNode(AVornicTransformNode* OldNode, AVornicTransformNode* NewNode, FCollisionQueryParams Params)
{
	UWorld* World = GetWorld();
	if (!IsLive(OldNode) || !IsLive(NewNode) || !World)
	{
		return;
	}
	auto WorldOf = [](const AVornicTransformNode* Node) {
		const USceneComponent* Root = Node->GetRootComponent();
		return Root ? Root->GetComponentTransform() : FTransform::Identity;
	};
	// A zero-scale placement has no inverse: its box is taken in world axes.
	auto LocalBox = [this](AVornicTransformNode* Node, const FTransform& W) {
		const FMatrix M = W.ToMatrixWithScale();
		return CalcLocalBounds(Node, M.Determinant() == 0.0 ? FMatrix::Identity : M.Inverse());
	};
	const FTransform OldWorld = WorldOf(OldNode);
	const FBox OldBox = LocalBox(OldNode, OldWorld);
	FVector C;
	FVector E[3];
	CalcOBBInfo(OldBox, OldWorld, C, E);
	// This box is in the new node's own frame, so it stays usable after the node is turned. Just
	// the world centre and edges have to be worked out again.
	const FBox NewBox = LocalBox(NewNode, WorldOf(NewNode));
	FVector NewCenter;
	FVector F[3];
	CalcOBBInfo(NewBox, WorldOf(NewNode), NewCenter, F);

	// The same heading: the new box's longest horizontal edge turned onto the old one's.
	const FQuat Turn = FQuat::FindBetweenNormals(Unit(F[LongestHorizontal(F)]), Unit(E[LongestHorizontal(E)]));
	const USceneComponent* NewRoot = NewNode->GetRootComponent();
	// The turn is multiplied from the left, so it acts in world axes on top of the rotation the
	// node already has.
	NewNode->SetActorRotation(Turn * (NewRoot ? NewRoot->GetComponentQuat() : FQuat::Identity), ETeleportType::None);
	// The same centre.
	CalcOBBInfo(NewBox, WorldOf(NewNode), NewCenter, F);
	// Moved by the difference of the box centres, because a node's origin need not lie at the
	// centre of its box.
	NewNode->SetActorLocation(NewNode->GetActorLocation() + (C - NewCenter), false);

	FVector U[3];
	double H[3];
	FVector V[3];
	float K[3];
	// U and H are the old box's directions and half lengths, V and K those of the new one after
	// its turn. An edge of practically no length stays as it is, since it has no direction to
	// normalize.
	for (int32 I = 0; I < 3; ++I)
	{
		U[I] = E[I].Size() > 1e-8 ? E[I].GetSafeNormal(0.0) : E[I];
		H[I] = E[I].Size() / 2.0;
		V[I] = F[I].Size() > 1e-8 ? F[I].GetSafeNormal(0.0) : F[I];
		K[I] = float(F[I].Size() / 2.0);
	}

	// The surfaces around the old object's faces, traced past both objects.
	OldNode->SetCollisionResponse(ECC_WorldStatic, ECR_Ignore);
	NewNode->SetCollisionResponse(ECC_WorldStatic, ECR_Ignore);
	TArray<TPair<FVector, FVector>> Contacts;
	for (int32 I = 0; I < 3; ++I)
	{
		const FVector D = U[I] * H[I];
		FHitResult Plus;
		FHitResult Minus;
		// Starts a little inside the face, so that a surface the object is slightly sunk into is
		// met too. With a half length of 100 the trace runs from 85 to 200 and the face lies at
		// 100: a hit at 108 or 92 is a gap of 8 and counts as contact, one at 112 does not.
		const bool bPlus = World->LineTraceSingleByChannel(Plus, C + 0.85 * D, C + 2.0 * D, ECC_WorldStatic, Params);
		const bool bMinus = World->LineTraceSingleByChannel(Minus, C - 0.85 * D, C - 2.0 * D, ECC_WorldStatic, Params);
		if (!bPlus && !bMinus)
		{
			continue;
		}
		// When both sides hit, the nearer surface wins and a tie goes to the positive side. Each
		// axis therefore gives at most one contact.
		const bool bPositive = bPlus && (!bMinus || Plus.Distance <= Minus.Distance);
		const double Side = bPositive ? 1.0 : -1.0;
		const FVector Face = C + Side * D;
		const FVector3f Gap = FVector3f(Face) - FVector3f((bPositive ? Plus : Minus).Location);
		if (Gap.Size() < 10.0f)
		{
			Contacts.Add({U[I] * Side, Face});
		}
	}
	OldNode->SetCollisionResponse(ECC_WorldStatic, ECR_Block);
	NewNode->SetCollisionResponse(ECC_WorldStatic, ECR_Block);

	// Each contact puts the new box's face on that side where the old face was.
	const TPair<float, FVector> Faces[6] = {{K[0], V[0]}, {K[0], -V[0]}, {K[1], V[1]}, {K[1], -V[1]}, {K[2], V[2]}, {K[2], -V[2]}};
	for (const TPair<FVector, FVector>& Contact : Contacts)
	{
		for (const TPair<float, FVector>& Candidate : Faces)
		{
			// Both are unit vectors, so the product is 1 when they point the same way. The
			// tolerance allows about 0.8 degrees. If no face of the new box points that way, the
			// contact moves nothing.
			if (FMath::Abs(FVector::DotProduct(Candidate.Value, Contact.Key) - 1.0) <= 0.0001)
			{
				// Both boxes share the centre C at first, so the shift is the difference of the
				// half lengths along the contact direction. With 50 for the old box and 30 for the
				// new one, the node moves 20 towards the surface. Shifts on other axes are at
				// right angles to it and do not undo it.
				NewNode->SetActorLocation(NewNode->GetActorLocation() + (Contact.Value - (C + Candidate.Value * double(Candidate.Key))), false);
				break;
			}
		}
	}
}

void UVornicViewerSceneManager::RegisterVRCamera(AVornicVRCamera* Camera)
{
	if (IsValid(Camera) && !VRCameras.Contains(Camera))
	{
		VRCameras.Add(Camera);
	}
}

void UVornicViewerSceneManager::UnregisterVRCamera(AVornicVRCamera* Camera)
{
	VRCameras.Remove(Camera);
}

TArray<AVornicVRCamera*> UVornicViewerSceneManager::GetVRCameras() const
{
	// A new list for each call, so callers can loop over it even if cameras register or unregister
	// meanwhile. Entries whose camera is gone are left out.
	TArray<AVornicVRCamera*> Live;
	for (const TWeakObjectPtr<AVornicVRCamera>& Camera : VRCameras)
	{
		if (AVornicVRCamera* Found = Camera.Get(); IsValid(Found))
		{
			Live.Add(Found);
		}
	}
	return Live;
}

bool UVornicViewerSceneManager::HasTeleportVRCameras() const
{
	for (const AVornicVRCamera* Camera : GetVRCameras())
	{
		if (Camera->bIsTeleportCamera)
		{
			return true;
		}
	}
	return false;
}

// Renders the component once and copies its render target into a new texture of the same size.
// Null comes back when the component, its target or the read-back fails.
UTexture2D* UVornicViewerSceneManager::GetTextureFromCapture(USceneCaptureComponent2D* Component) const
{
	if (!IsValid(Component) || Component->IsBeingDestroyed())
	{
		return nullptr;
	}
	UTextureRenderTarget2D* Target = Component->TextureTarget;
	if (!Target || Target->SizeX <= 0 || Target->SizeY <= 0)
	{
		return nullptr;
	}
	UTexture2D* Texture = UTexture2D::CreateTransient(Target->SizeX, Target->SizeY, PF_B8G8R8A8);
	if (!Texture)
	{
		return nullptr;
	}
	// Rendered now, so that the pixels read below show the current scene and not the target's
	// earlier content.
	Component->CaptureScene();
	TArray<FColor> Pixels;
	const FTextureRenderTargetResource* Resource = Target->GameThread_GetRenderTargetResource();
	// The count must match exactly, as the copy below covers the full rectangle: a 640 by 480
	// target has to deliver 307200 pixels.
	if (!Resource || !Resource->ReadPixels(Pixels) || Pixels.Num() != Target->SizeX * Target->SizeY)
	{
		return nullptr;
	}
	AVornicSceneCapture2D::SetPixelsToTexture(Texture, Pixels, FIntRect(FIntPoint(0, 0), FIntPoint(Target->SizeX, Target->SizeY)));
	return Texture;
}
