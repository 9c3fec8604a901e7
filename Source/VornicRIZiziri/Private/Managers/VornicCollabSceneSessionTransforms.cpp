// Node transforms in the room: the record a node's transform travels in (document space, relative to
// the node's room parent or to the main document), how a received record becomes an engine world
// transform, how it is applied at once (a final one) or approached frame by frame (a glide), and the
// moves of this user's scene-building gizmo.
#include "Managers/VornicCollabSceneSession.h"

#include "Components/PrimitiveComponent.h"
#include "Components/SceneComponent.h"
#include "Math/RotationMatrix.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "HAL/PlatformTime.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelaySpace.h"
#include "Collision/WorldBounds.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Intermediate scene-building moves leave at most this often.
	constexpr double SceneBuildXfInterval = 0.05;
	// A glide without a new target for this long stops where its node is.
	constexpr double GlideTimeout = 1.0;
	// Scales a received record may give: anything smaller or larger makes no sensible node and
	// would break the transforms composed with it.
	constexpr double MinRoomScale = 1.0e-6;
	constexpr double MaxRoomScale = 1.0e4;

	bool IsLive(const AVornicTransformNode* Node)
	{
		return IsValid(Node) && !Node->IsActorBeingDestroyed() && Node->GetBaseComponent();
	}

	// Anchored on this machine: the room neither reports nor moves it.
	bool IsAnchoredHere(const AVornicTransformNode* Node)
	{
		const UVornicNodeAnchorComponent* Anchor = UVornicNodeAnchorComponent::AnyOwned() && IsValid(Node) ? Node->FindComponentByClass<UVornicNodeAnchorComponent>() : nullptr;
		return Anchor && Anchor->IsNodeAnchored() && Anchor->HasLocalAnchor();
	}

	// Six significant digits; 0 for 0 and for numbers that are not finite.
	double S6(double Value)
	{
		if (Value == 0.0 || !FMath::IsFinite(Value))
		{
			return 0.0;
		}
		const double Step = FMath::Pow(10.0, FMath::FloorToDouble(FMath::LogX(10.0, FMath::Abs(Value))) - 5.0);
		return FMath::FloorToDouble(Value / Step + 0.5) * Step;
	}

	TArray<TSharedPtr<FJsonValue>> Exact(std::initializer_list<double> Values)
	{
		TArray<TSharedPtr<FJsonValue>> Out;
		for (const double Value : Values)
		{
			Out.Add(MakeShared<FJsonValueNumber>(Value));
		}
		return Out;
	}

	// The angles of the web peers' Euler convention (radians) as a quaternion.
	FQuat BabylonEulerToQuat(double X, double Y, double Z)
	{
		const double SP = FMath::Sin(X / 2.0), CP = FMath::Cos(X / 2.0);
		const double SY = FMath::Sin(Y / 2.0), CY = FMath::Cos(Y / 2.0);
		const double SR = FMath::Sin(Z / 2.0), CR = FMath::Cos(Z / 2.0);
		return FQuat(CY * SP * CR + SY * CP * SR, SY * CP * CR - CY * SP * SR, CY * CP * SR - SY * SP * CR, CY * CP * CR + SY * SP * SR);
	}

	FQuat NormalisedOrIdentity(const FQuat& Q)
	{
		return Q.SizeSquared() < 1.0e-8 ? FQuat::Identity : Q.GetNormalized();
	}

	// A document-space local transform (centimetres, x mirrored) as the engine's.
	FTransform DocumentLocalToUE(const FVector& P, const FQuat& R, const FVector& S)
	{
		return FTransform(NormalisedOrIdentity(FQuat(R.X, -R.Y, -R.Z, R.W)), FVector(-P.X, P.Y, P.Z), S);
	}

	// A web-space world transform (metres, y up) as the engine's.
	FTransform DocumentWorldToUE(const FVector& P, const FQuat& R, const FVector& S)
	{
		const FQuat Q = NormalisedOrIdentity(R);
		const FVector F = Q.RotateVector(FVector(1, 0, 0));
		const FVector W = Q.RotateVector(FVector(0, 0, 1));
		const FQuat Rotation = NormalisedOrIdentity(FRotationMatrix::MakeFromXZ(FVector(F.X, F.Z, -F.Y), FVector(-W.X, -W.Z, W.Y)).ToQuat());
		return FTransform(Rotation, FVector(-100.0 * P.X, -100.0 * P.Z, 100.0 * P.Y), S * 100.0);
	}

	bool UsableScale(const FVector& S)
	{
		for (const double Axis : {S.X, S.Y, S.Z})
		{
			if (!(FMath::Abs(Axis) >= MinRoomScale && FMath::Abs(Axis) <= MaxRoomScale))
			{
				return false;
			}
		}
		return true;
	}

	// The node's base component hangs straight on the reference, and a scale of either side mirrors.
	bool IsMirroredOn(const AVornicTransformNode* Node, const USceneComponent* Reference, const FVector& Scale)
	{
		return Node->GetBaseComponent()->GetAttachParent() == Reference && FMath::Min(Scale.GetMin(), Reference->GetComponentTransform().GetScale3D().GetMin()) < 0.0;
	}

	bool IsFiniteTransform(const FTransform& T)
	{
		const FVector L = T.GetLocation();
		const FVector S = T.GetScale3D();
		const FQuat Q = T.GetRotation();
		for (const double V : {L.X, L.Y, L.Z, S.X, S.Y, S.Z, Q.X, Q.Y, Q.Z, Q.W})
		{
			if (!FMath::IsFinite(V))
			{
				return false;
			}
		}
		return true;
	}
}

// The record ----------------------------------------------------------------------------------------

void UVornicCollabSceneSession::CaptureXf(const AVornicTransformNode* Node, FJsonObject& Ev) const
{
	if (!IsLive(Node) || IsAnchoredHere(Node))
	{
		return;
	}
	const FTransform World = Node->GetBaseComponent()->GetComponentTransform();
	FString Par;
	const USceneComponent* Reference = nullptr;
	const AVornicTransformNode* Parent = Node->GetParentNode();
	if (IsLive(Parent) && !Parent->IsA<AVornicDocumentNode>() && !Parent->GetNodeName().EndsWith(TEXT("_GrabPseudoParent"), ESearchCase::IgnoreCase)
		&& !NodeGuid(Parent).IsEmpty())
	{
		Par = NodeGuid(Parent);
		Reference = Parent->GetBaseComponent();
	}
	else if (const AVornicTransformNode* Document = [this]() -> const AVornicTransformNode* {
				 const AVornicViewerGameState* GameState = FindGameState();
				 const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
				 const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
				 return Main ? Main->GetDocumentNode() : nullptr;
			 }();
			 IsLive(Document))
	{
		Reference = Document->GetBaseComponent();
	}
	// A mirror in the node or its reference makes the world transform ambiguous: the node's own local
	// transform is exact, when it hangs straight on the reference.
	const FTransform Local = Reference && IsMirroredOn(Node, Reference, World.GetScale3D())
		? Node->GetNodeTransform_Internal(true)
		: (Reference ? World.GetRelativeTransform(Reference->GetComponentTransform()) : World);
	const FVector T = Local.GetTranslation();
	const FQuat R = Local.GetRotation();
	const FVector S = Local.GetScale3D();
	// A node riding a grab sequence carries the sequence's frame with it.
	if (const AVornicAnimationSequence* Sequence = GrabSequenceOf(Node))
	{
		Ev.SetStringField(TEXT("sq"), SequenceGuid(Sequence));
		Ev.SetNumberField(TEXT("f"), VornicRelaySpace::R4(Sequence->GetCurrentFrame()));
	}
	Ev.SetStringField(TEXT("par"), Par);
	Ev.SetArrayField(TEXT("p"), Exact({-T.X, T.Y, T.Z}));
	Ev.SetArrayField(TEXT("r"), Exact({R.X, -R.Y, -R.Z, R.W}));
	Ev.SetNumberField(TEXT("rq"), 1);
	Ev.SetArrayField(TEXT("s"), Exact({S6(S.X), S6(S.Y), S6(S.Z)}));
}

UVornicCollabSceneSession::FXfFields UVornicCollabSceneSession::XfFieldsOf(const FJsonObject& Xf)
{
	const auto Field = [&Xf](const TCHAR* Name) -> const FJsonValue* {
		const TSharedPtr<FJsonValue>* Found = Xf.Values.Find(Name);
		return Found && Found->IsValid() ? Found->Get() : nullptr;
	};
	return FXfFields::FromValues(Field(TEXT("p")), Field(TEXT("r")), Field(TEXT("rq")), Field(TEXT("par")), Field(TEXT("s")));
}

bool UVornicCollabSceneSession::ResolveXf(const FJsonObject& Xf, const AVornicTransformNode* Node, FTransform& OutWorld, TOptional<FTransform>* OutLocal) const
{
	return ResolveXfFields(XfFieldsOf(Xf), Node, OutWorld, OutLocal);
}

bool UVornicCollabSceneSession::ResolveXfFields(const FXfFields& Xf, const AVornicTransformNode* Node, FTransform& OutWorld, TOptional<FTransform>* OutLocal) const
{
	if (!IsLive(Node))
	{
		return false;
	}
	// "p" is needed, each a finite number of a sane size.
	if (!Xf.P.Has(3))
	{
		return false;
	}
	// "r" and "s" are optional, but present and broken they make the record unusable.
	const bool bHasR = Xf.R.Num >= 3;
	const bool bHasS = Xf.S.Num >= 3;
	FQuat Q = FQuat::Identity;
	if (bHasR)
	{
		const bool bQuat = Xf.Rq != 0.0 && Xf.R.Num >= 4;
		if (!Xf.R.Has(bQuat ? 4 : 3))
		{
			return false;
		}
		const double* R = Xf.R.V;
		Q = bQuat ? FQuat(R[0], R[1], R[2], R[3]) : BabylonEulerToQuat(R[0], R[1], R[2]);
	}
	FVector S(1.0);
	if (bHasS)
	{
		const FVector Read(Xf.S.V[0], Xf.S.V[1], Xf.S.V[2]);
		if (!Xf.S.Has(3) || !UsableScale(Read))
		{
			return false;
		}
		S = Read;
	}
	const FVector Position(Xf.P.V[0], Xf.P.V[1], Xf.P.V[2]);
	const FTransform Current = Node->GetBaseComponent()->GetComponentTransform();
	const FString& Par = Xf.Par;
	if (Par.Equals(TEXT("scene"), ESearchCase::IgnoreCase))
	{
		OutWorld = DocumentWorldToUE(Position, Q, S);
	}
	else
	{
		const AVornicTransformNode* Parent = Par.IsEmpty() ? nullptr : FindNode(Par);
		const USceneComponent* Reference = IsLive(Parent) ? Parent->GetBaseComponent() : nullptr;
		if (!Reference)
		{
			const AVornicViewerGameState* GameState = FindGameState();
			const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
			const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
			const AVornicTransformNode* Document = Main ? Main->GetDocumentNode() : nullptr;
			Reference = IsLive(Document) ? Document->GetBaseComponent() : nullptr;
		}
		// Without a main document the record is relative to the world, as the capture writes it then.
		const FTransform Local = DocumentLocalToUE(Position, Q, S);
		OutWorld = Reference ? Local * Reference->GetComponentTransform() : Local;
		if (OutLocal && Reference && bHasR && bHasS && IsMirroredOn(Node, Reference, Local.GetScale3D()))
		{
			*OutLocal = Local;
		}
	}
	if (!bHasR)
	{
		OutWorld.SetRotation(Current.GetRotation());
	}
	if (!bHasS)
	{
		OutWorld.SetScale3D(Current.GetScale3D());
	}
	const FVector Where = OutWorld.GetLocation();
	return IsFiniteTransform(OutWorld) && FMath::Max3(FMath::Abs(Where.X), FMath::Abs(Where.Y), FMath::Abs(Where.Z)) <= 1.0e8;
}

// Applying ------------------------------------------------------------------------------------------

void UVornicCollabSceneSession::ApplyXf(const TSharedPtr<FJsonObject>& Xf, bool bFinal)
{
	if (!Xf.IsValid())
	{
		return;
	}
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Xf, TEXT("guid"), FString()));
	ApplyXfTo(FindNode(Guid), Guid, Xf, bFinal);
}

void UVornicCollabSceneSession::ApplyXfTo(AVornicTransformNode* Node, const FString& Guid, const TSharedPtr<FJsonObject>& Xf, bool bFinal)
{
	if (!IsLive(Node))
	{
		// A model still being read here takes the record when it is built.
		if (FRemoteImport* Import = Guid.IsEmpty() ? nullptr : RemoteImports.Find(Guid); Import && Xf->HasField(TEXT("p")))
		{
			Import->Ev = Xf;
		}
		return;
	}
	// The frame of the grab sequence the node rides goes first (even when the record holds no position).
	FString Sequence = VornicCollab::JsonString(Xf, TEXT("sq"), FString());
	if (const FString Old = Sequence.IsEmpty() ? VornicCollab::JsonString(Xf, TEXT("seq"), FString()) : FString(); Old.Contains(TEXT("-")))
	{
		Sequence = Old;
	}
	if (!Sequence.IsEmpty() && Xf->HasField(TEXT("f")) && !MovesItselfHere(Node, Guid))
	{
		ApplySeq(Sequence, VornicCollab::JsonNumber(Xf, TEXT("f"), 0.0), -1, -1);
	}
	// A record of the room's own (a snapshot's, a forward's) has no sender: the host's.
	const int32 From = VornicRelayKinds::SenderOf(*Xf);
	ApplyXfFields(Node, Guid, XfFieldsOf(*Xf), bFinal, From != -1 ? From : HostPeerId);
}

bool UVornicCollabSceneSession::MovesItselfHere(const AVornicTransformNode* Node, const FString& Guid) const
{
	return IsAnchoredHere(Node) || (!SceneBuildMoving.IsEmpty() && SceneBuildMoving.Contains(Guid)) || (!LocalHolds.IsEmpty() && LocalHolds.Contains(Guid));
}

void UVornicCollabSceneSession::ApplyXfFields(AVornicTransformNode* Node, const FString& Guid, const FXfFields& Xf, bool bFinal, int32 From)
{
	// Nodes this machine moves itself ignore the room's transforms for them.
	if (MovesItselfHere(Node, Guid))
	{
		return;
	}
	FTransform World;
	TOptional<FTransform> Local;
	if (!ResolveXfFields(Xf, Node, World, bFinal ? &Local : nullptr))
	{
		return;
	}
	// Each record's own scale is bounded, but a node's room parents compose theirs: past the world's
	// largest scale the record is refused whole (a held world scale would part from the exact local
	// transform a mirrored record carries).
	if (FVector Scale = World.GetScale3D(); FWorldBounds::HoldScale(Scale))
	{
		if (PastWorldSenders.First(FString::FromInt(From)))
		{
			UE_LOG(LogTemp, Warning, TEXT("Room: peer %d placed a node at a scale past the world's bounds: its transforms of that size are refused"), From);
		}
		return;
	}
	// Looked up first: adding a key that is there already would copy it all the same.
	if (!MovedNodes.Contains(Guid))
	{
		MovedNodes.Add(Guid);
	}
	// Making a node movable walks its subtree: only done while it is not.
	if (Node->GetNodeMobility() != EComponentMobility::Movable)
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
	if (!bFinal)
	{
		Glides.Add(Guid, FXfGlide{World, FPlatformTime::Seconds()});
		return;
	}
	if (!Glides.IsEmpty())
	{
		Glides.Remove(Guid);
	}
	TGuardValue<int32> Depth(RoomXfDepth, RoomXfDepth + 1);
	TGuardValue<UVornicCollabSceneSession*> Setting(SettingRoomXf, this);
	USceneComponent* Base = Node->GetBaseComponent();
	if (UPrimitiveComponent* Body = Cast<UPrimitiveComponent>(Base->GetAttachParent()); Body && Body->IsSimulatingPhysics())
	{
		// The node rides a simulating body: the body is put where the node lands, keeping its own
		// scale, and starts from rest there.
		FTransform BodyWorld = Base->GetRelativeTransform().Inverse() * World;
		BodyWorld.SetScale3D(Body->GetComponentTransform().GetScale3D());
		Body->SetWorldTransform(BodyWorld, false, nullptr, ETeleportType::ResetPhysics);
		return;
	}
	if (Local.IsSet() && Node->GetVornicTransform().IsValid())
	{
		Node->SetNodeTransform_Internal(*Local, true, true);
		return;
	}
	Node->SetNodeTransform_Internal(World, false, true);
	if (Local.IsSet())
	{
		// The world transform loses which axes a mirror flips: the exact local one is set over it,
		// straight into the component (its setters go through the world transform too).
		Base->SetRelativeLocation_Direct(Local->GetTranslation());
		Base->SetRelativeRotation_Direct(Local->Rotator());
		Base->SetRelativeScale3D_Direct(Local->GetScale3D());
		Base->UpdateComponentToWorld(EUpdateTransformFlags::None, ETeleportType::TeleportPhysics);
		Node->FitHeldPoses();
	}
}

uint8 UVornicCollabSceneSession::ReparentForRoomXf(AVornicTransformNode* Node, const FString& Guid, const FXfFields& Xf)
{
	if (!IsLive(Node) || !Xf.bParIsString)
	{
		return 0;
	}
	const FString& Raw = Xf.Par;
	const FString Par = VornicCollab::IsNormalGuidText(Raw) ? Raw : VornicCollab::NormGuid(Raw);
	if (Par.Equals(TEXT("scene"), ESearchCase::IgnoreCase))
	{
		return 0;
	}
	// The current room parent, as a capture writes it: none under a document, a grab's pseudo
	// parent or a node the room does not know.
	const AVornicTransformNode* Parent = Node->GetParentNode();
	const bool bRoomParent = IsLive(Parent) && !Parent->IsA<AVornicDocumentNode>() && !Parent->GetNodeName().EndsWith(TEXT("_GrabPseudoParent"), ESearchCase::IgnoreCase);
	if (Par.IsEmpty() && !bRoomParent)
	{
		return 0;
	}
	if (Par.Equals(bRoomParent ? NodeGuid(Parent) : FString(), ESearchCase::IgnoreCase))
	{
		return 0;
	}
	// Held here, moved here, held in a peer's hand or anchored here: the node stays where it hangs.
	if (const FRemoteHold* Hold = RemoteHolds.Find(Guid); (Hold && Hold->bHand) || LocalHolds.Contains(Guid) || SceneBuildMoving.Contains(Guid) || IsAnchoredHere(Node))
	{
		return 0;
	}
	if (Par.IsEmpty())
	{
		Node->PreparePseudoParent();
		AVornicTransformNode* Pseudo = Node->GetMyPseudoParent();
		if (!IsLive(Pseudo))
		{
			return 0;
		}
		Node->SetParentNode(Pseudo, TEXT("KeepWorld"));
		return 1;
	}
	AVornicTransformNode* NewParent = FindNode(Par);
	if (!IsLive(NewParent))
	{
		return IsMadeUnbuilt(Par) ? 2 : 0;
	}
	// Never below itself.
	for (const AVornicTransformNode* Up = NewParent; IsValid(Up) && !Up->IsActorBeingDestroyed(); Up = Up->GetParentNode())
	{
		if (Up == Node)
		{
			return 0;
		}
	}
	Node->SetParentNode(NewParent, TEXT("KeepWorld"));
	return 1;
}

uint8 UVornicCollabSceneSession::ApplyRoomXf(const TSharedRef<FJsonObject>& Xf)
{
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Xf, TEXT("guid"), FString()));
	AVornicTransformNode* Node = FindNode(Guid);
	TGuardValue<int32> Depth(RoomXfDepth, RoomXfDepth + 1);
	const uint8 Result = ReparentForRoomXf(Node, Guid, XfFieldsOf(*Xf));
	if (Result == 2)
	{
		ParkedXf.Add(Guid, Xf);
		return Result;
	}
	// A record that applies is newer than one still waiting for its parent.
	if (!ParkedXf.IsEmpty())
	{
		ParkedXf.Remove(Guid);
	}
	ApplyXfTo(Node, Guid, Xf, true);
	return Result;
}

void UVornicCollabSceneSession::InterpolateTransforms(float DeltaSeconds)
{
	if (Glides.IsEmpty())
	{
		return;
	}
	const float Blend = FMath::Min(1.0f, 1.6f * (1.0f - FMath::Exp(-12.0f * FMath::Max(0.0f, DeltaSeconds))));
	const double Now = FPlatformTime::Seconds();
	for (auto It = Glides.CreateIterator(); It; ++It)
	{
		AVornicTransformNode* Node = FindNode(It->Key);
		if (!IsLive(Node))
		{
			It.RemoveCurrent();
			continue;
		}
		USceneComponent* Base = Node->GetBaseComponent();
		const FTransform Current = Base->GetComponentTransform();
		const FTransform& Target = It->Value.Target;
		const double Dot = FMath::Abs(Current.GetRotation() | Target.GetRotation());
		const double Angle = FMath::Acos(FMath::Clamp(2.0 * Dot * Dot - 1.0, -1.0, 1.0));
		const bool bArrived = FVector::Dist(Current.GetTranslation(), Target.GetTranslation()) <= 0.01 && Angle <= 0.0001
			&& Current.GetScale3D().Equals(Target.GetScale3D(), 0.0001);
		if (bArrived)
		{
			Base->SetWorldTransform(Target, false, nullptr, ETeleportType::TeleportPhysics);
			It.RemoveCurrent();
			continue;
		}
		if (Now - It->Value.UpdatedAt > GlideTimeout)
		{
			It.RemoveCurrent();
			continue;
		}
		const FQuat Rotation = NormalisedOrIdentity(FQuat::Slerp(Current.GetRotation(), Target.GetRotation(), Blend));
		const FVector Location = Current.GetTranslation() + (Target.GetTranslation() - Current.GetTranslation()) * Blend;
		const FVector Scale = Current.GetScale3D() + (Target.GetScale3D() - Current.GetScale3D()) * Blend;
		Base->SetWorldTransform(FTransform(Rotation, Location, Scale), false, nullptr, ETeleportType::TeleportPhysics);
	}
}

// Scene building --------------------------------------------------------------------------------------

void UVornicCollabSceneSession::NotifySceneBuildMove(AVornicTransformNode* Node, bool bFinished)
{
	Report(TEXT("sbmove"), Node, bFinished);
	const FString Guid = NodeGuid(Node);
	if (!CanSendNotice() || Guid.IsEmpty())
	{
		return;
	}
	if (bFinished)
	{
		SceneBuildMoving.Remove(Guid);
	}
	else
	{
		SceneBuildMoving.Add(Guid);
	}
	const double Now = FPlatformTime::Seconds();
	if (!bFinished && Now - LastSceneBuildXfAt < SceneBuildXfInterval)
	{
		return;
	}
	LastSceneBuildXfAt = Now;
	// The snapshot carries the node's transform from now on; a peer's earlier target no longer pulls it.
	MovedNodes.Add(Guid);
	Glides.Remove(Guid);
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetNumberField(TEXT("fin"), bFinished ? 1 : 0);
	CaptureXf(Node, *Ev);
	SendEv(TEXT("xf"), Ev);
}
