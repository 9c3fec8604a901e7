// The room session's pose and motion streams: the own pose, the fast path that keeps only each
// peer's newest pose as the relay socket's intake read it until the frame applies it, the peers'
// avatars following their poses, carried nodes and hand-driven sequences, catalog placeholders,
// rest poses of thrown and knocked bodies, the host's video sync and the glides of leavers.
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicOpenXRHandComponent.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelaySocket.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelayRows.h"
#include "Collab/VornicRelaySpace.h"
#include "Components/BoxComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"
#include "System/VornicRIZiziriGlobals.h"
#include "HAL/PlatformTime.h"
#include "Materials/VornicVideoMaterial.h"
#include "MotionControllerComponent.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicSessionPosesCpp
{
	using VornicRelaySpace::R4;

	// Rounds half up through floor, so a tie goes toward the larger value on both sides of zero:
	// 0.0625 gives 62.5 + 0.5 = 63 and so 0.063, while -0.0625 gives -62 and so -0.062.
	double R3(double V) { return FMath::FloorToDouble(V * 1000.0 + 0.5) / 1000.0; }

	TSharedPtr<FJsonValue> Vec3(const FVector& V)
	{
		return MakeShared<FJsonValueArray>(VornicRelaySpace::Numbers({V.X, V.Y, V.Z}));
	}

	// Tests each axis on its own rather than the length. ControllerEntry uses it as the sign that
	// there is no usable direction.
	bool NearZero(const FVector& V) { return FMath::Abs(V.X) <= 1.0e-4 && FMath::Abs(V.Y) <= 1.0e-4 && FMath::Abs(V.Z) <= 1.0e-4; }

	// A squared length under 1.0e-8 is a length under 1.0e-4. Such a vector comes back as zero,
	// since the unsafe normalisation would divide by almost nothing.
	FVector SafeUnit(const FVector& V) { return V.SizeSquared() < 1.0e-8 ? FVector::ZeroVector : V.GetUnsafeNormal(); }

	bool IsLiveNode(const AVornicTransformNode* Node) { return IsValid(Node) && !Node->IsActorBeingDestroyed(); }

	// A body is awake: it lives and its mesh simulates physics and moves.
	bool IsAwake(const AVornicTransformNode* Node)
	{
		// The cast gives null both for a null node and for one that is no physics node, so either
		// counts as not awake and callers can pass whatever they found.
		const AVornic3DPhysicsNode* Body = Cast<const AVornic3DPhysicsNode>(Node);
		const UPrimitiveComponent* Mesh = IsLiveNode(Body) ? Body->GetMeshComponent() : nullptr;
		return Mesh && Mesh->IsSimulatingPhysics() && Mesh->RigidBodyIsAwake();
	}

	// A controller entry: position, grip rotation, and with a hand actor the beam's length and its
	// direction in the controller's frame.
	TArray<double> ControllerEntry(const USceneComponent* Controller, const AVornicVRActor* Hand, bool bShowBeams)
	{
		const FVector P = VornicRelaySpace::ToBabylon(Controller->GetComponentLocation());
		const FQuat Q = VornicRelaySpace::GripToBabylon(Controller->GetComponentQuat());
		// The entry has seven numbers without a hand actor, eight when only the beam length
		// follows, and eleven when the direction follows too. HandlePose tells these cases apart
		// by the count alone, so the order and the lengths must stay in step with it.
		TArray<double> Out = {R4(P.X), R4(P.Y), R4(P.Z), R4(Q.X), R4(Q.Y), R4(Q.Z), R4(Q.W)};
		if (!IsValid(Hand))
		{
			return Out;
		}
		const float Visible = Hand->GetVisibleBeamLength();
		// Unreal centimetres become metres, so a visible beam of 250 is sent as 2.5. With beams
		// switched off the length is 0, but the direction below is still added.
		Out.Add(bShowBeams && Visible > 0.0f ? R4(Visible / 100.0) : 0.0);
		FVector Direction = Hand->GetVisibleBeamLength() > 0.0f ? Hand->GetVisibleBeamDirection() : FVector::ZeroVector;
		// Without a visible beam the hand actor's forward axis stands in, so a peer still learns
		// where the hand points.
		if (NearZero(Direction) && Hand->GetRootComponent())
		{
			Direction = Hand->GetRootComponent()->GetForwardVector();
		}
		const FVector Wire = SafeUnit(VornicRelaySpace::ToBabylon(Direction));
		if (!NearZero(Wire))
		{
			// Expressed relative to the wire rotation in the same entry. HandlePose rotates it
			// back with that rotation, so both ends must use the same frame and a normalised
			// quaternion.
			const FVector Local = Q.GetNormalized().UnrotateVector(Wire);
			Out.Append({R4(Local.X), R4(Local.Y), R4(Local.Z)});
		}
		return Out;
	}

	// A joint entry: the wrist in wire space (3 decimals), 24 offsets in whole millimetres, 25 radii.
	bool JointEntry(AVornicVRActor* Hand, TArray<double>& Out)
	{
		// On every false return Out is left as the caller passed it; it is filled only once all
		// the checks have passed.
		if (!IsValid(Hand) || !Hand->bHandTrackingEnabled)
		{
			return false;
		}
		UVornicOpenXRHandComponent* Tracker = Hand->GetOpenXRHandComponent();
		if (!IsValid(Tracker) || !Tracker->IsHandTrackingEnabled())
		{
			return false;
		}
		const TArray<FTransform> Joints = Tracker->GetJointsTransforms();
		// Joint 1 is the base and joints 2 to 25 are offsets from it, so index 25 must exist.
		// Joint 0 is not sent.
		if (Joints.Num() < 26)
		{
			return false;
		}
		const FVector Base = VornicRelaySpace::ToBabylon(Joints[1].GetLocation());
		Out = {R3(Base.X), R3(Base.Y), R3(Base.Z)};
		for (int32 J = 2; J <= 25; ++J)
		{
			// Offsets are taken from the unrounded base, while the receiver adds them to the
			// rounded one. Each of the two roundings can shift an axis by up to half a millimetre.
			// An offset of 0.0234 m is sent as 23.
			const FVector Offset = (VornicRelaySpace::ToBabylon(Joints[J].GetLocation()) - Base) * 1000.0;
			Out.Append({FMath::FloorToDouble(Offset.X + 0.5), FMath::FloorToDouble(Offset.Y + 0.5), FMath::FloorToDouble(Offset.Z + 0.5)});
		}
		for (int32 J = 0; J < 25; ++J)
		{
			// Every radius is the same fixed 0.008, written as 80; the joints are not consulted.
			// With 3 base numbers and 72 offsets these 25 bring the entry to 100 numbers, exactly
			// the minimum HandlePose accepts.
			Out.Add(FMath::FloorToDouble(0.008 * 10000.0 + 0.5));
		}
		return true;
	}

	// The numbers of an array field, or unset when it is not an array of at least Min numbers.
	TOptional<TArray<double>> NumbersOf(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key, int32 Min)
	{
		const TSharedPtr<FJsonValue> Field = Object.IsValid() ? Object->TryGetField(Key) : nullptr;
		if (!Field.IsValid() || Field->Type != EJson::Array)
		{
			return {};
		}
		const auto Usable = [](double V) { return FMath::IsFinite(V) && FMath::Abs(V) <= 1.0e7; };
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (!Field->TryGetArray(Array) || !Array || Array->Num() < Min)
		{
			return {};
		}
		TArray<double> Out;
		Out.Reserve(Array->Num());
		for (const TSharedPtr<FJsonValue>& Value : *Array)
		{
			double V = 0.0;
			// The type is checked first because a JSON string such as "12" would also convert to a
			// number. One bad element rejects the whole array instead of being skipped, since
			// readers go by position and a gap would shift every later value.
			if (!Value.IsValid() || Value->Type != EJson::Number || !Value->TryGetNumber(V) || !Usable(V))
			{
				return {};
			}
			Out.Add(V);
		}
		return Out;
	}

	// An integer field clamped to a range; unset when the field is not a JSON number.
	TOptional<int32> ClampedWhole(const FJsonObject& Object, const TCHAR* Key, int32 Max)
	{
		const TSharedPtr<FJsonValue> Value = Object.TryGetField(Key);
		if (!Value.IsValid() || Value->Type != EJson::Number || !FMath::IsFinite(Value->AsNumber()))
		{
			return {};
		}
		// Truncated and clamped while still a double, so a huge number cannot overflow the cast.
		// With Max 12, 12.9 gives 12, -5 gives 0 and 1e30 gives 12.
		return static_cast<int32>(FMath::Clamp(FMath::TruncToDouble(Value->AsNumber()), 0.0, double(Max)));
	}
}

using namespace VornicSessionPosesCpp;

// Receiving poses -----------------------------------------------------------------------------------

bool UVornicCollabSceneSession::TakeRawPose(const FVornicRelayFrame& Frame)
{
	UVornicCollabManager* Manager = CollabManager.Get();
	// True from this function means the frame is dealt with. When the manager reports that the
	// room was left, the frame counts as taken although no pose is kept.
	if (Manager && Manager->LeaveIfAwayTooLong())
	{
		return true;
	}
	// The relay socket's intake has read the frame off the game thread, where the sender's budget is
	// counted; only the newest pose of each peer is kept here for the frame to apply.
	static const TLimitSetting<int32> MaxPoseChars(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxRawPoseChars"), MaxRawPoseChars, 1, 1 << 24);
	// Kept only when it is a peer's pose; anything else (a frame that is no JSON object or names a
	// field twice among them) goes the way of every other frame.
	FString Type;
	const int32 From = Frame.Message.IsValid() ? VornicRelayKinds::SenderOf(*Frame.Message) : -1;
	// The order of the tests matters: a missing message has set From to -1, which ends the
	// condition before Frame.Message is dereferenced. A pose longer than the configured limit also
	// returns false and is not kept here.
	if (Frame.Text.Len() > MaxPoseChars.Get() || From == -1 || !Frame.Message->TryGetStringField(TEXT("t"), Type)
		|| !Type.Equals(VornicCollab::PoseType, ESearchCase::CaseSensitive))
	{
		return false;
	}
	// A newer pose of the peer replaces the kept one, which goes with the frame's applied poses.
	if (TSharedPtr<FJsonObject>* Kept = LatestPoses.Find(From))
	{
		// The old message is parked instead of being released here. Moving it out leaves the map
		// entry empty, so the assignment that follows must stay with it. ToSharedRef needs a
		// non-null pointer, which holds because entries are only stored after the sender was read
		// from a valid message.
		PosesToLetGo.Add(MoveTemp(*Kept).ToSharedRef());
		*Kept = Frame.Message;
		return true;
	}
	// First pose of this peer since the last ApplyLatestPoses. If peer 4 sends three poses between
	// two frames, the third ends up here and the first two in PosesToLetGo.
	LatestPoses.Add(From, Frame.Message);
	return true;
}

bool UVornicCollabSceneSession::TakeHandedPose()
{
	// Offers the frame the socket is handing over at this moment to TakeRawPose. False, also
	// without a socket or a frame, means the caller still has to handle it.
	const FVornicRelayFrame* Frame = RelaySocket.IsValid() ? RelaySocket->GetHandedFrame() : nullptr;
	return Frame && TakeRawPose(*Frame);
}

void UVornicCollabSceneSession::ApplyLatestPoses()
{
	if (LatestPoses.IsEmpty())
	{
		return;
	}
	// Both containers are moved to locals before any message is handled. Handling may then add
	// poses or clear the members without disturbing the loop, and the resets leave the members in
	// a known empty state.
	const TMap<int32, TSharedPtr<FJsonObject>> Taken = MoveTemp(LatestPoses);
	LatestPoses.Reset();
	TArray<TSharedRef<FJsonObject>> Applied = MoveTemp(PosesToLetGo);
	PosesToLetGo.Reset();
	for (const TPair<int32, TSharedPtr<FJsonObject>>& Entry : Taken)
	{
		// The sender is read again and must still match the key it was stored under. A mismatch is
		// not applied, but its message still joins the others to be let go.
		if (Entry.Value.IsValid() && VornicRelayKinds::SenderOf(*Entry.Value) == Entry.Key)
		{
			HandleMessage(Entry.Value.ToSharedRef());
		}
		if (Entry.Value.IsValid())
		{
			Applied.Add(Entry.Value.ToSharedRef());
		}
	}
	// Their models are freed off the game thread, where the intake frees every other frame's.
	if (RelaySocket.IsValid())
	{
		RelaySocket->Intake->LetGo(MoveTemp(Applied));
	}
}

// Only the position is required: without a usable "p" the whole pose is dropped. Everything else
// falls back to a default, and a hand or joint side that is absent or malformed is passed to the
// avatar as unset or empty rather than left out of the call.
void UVornicCollabSceneSession::HandlePose(const TSharedRef<FJsonObject>& Msg)
{
	using namespace VornicCollab;
	const FPeer* User = Peers.Find(VornicRelayKinds::SenderOf(*Msg));
	AVornicCollabPeerAvatar* Avatar = User ? User->Avatar.Get() : nullptr;
	if (!IsValid(Avatar) || Avatar->IsActorBeingDestroyed())
	{
		return;
	}
	AVornicController* Proxy = User->Controller.Get();
	const TOptional<TArray<double>> P = NumbersOf(Msg, TEXT("p"), 3);
	if (!P.IsSet())
	{
		return;
	}
	const FString ModeText = JsonString(Msg, TEXT("m"), TEXT("w"));
	// Case is ignored, and a missing or unknown letter ends up as Walk.
	const EVornicPeerMode Mode = ModeText.Equals(TEXT("f"), ESearchCase::IgnoreCase) ? EVornicPeerMode::Fly
		: ModeText.Equals(TEXT("m"), ESearchCase::IgnoreCase)                        ? EVornicPeerMode::Mechanical
																					 : EVornicPeerMode::Walk;
	// A bad angle becomes 0 instead of costing the peer the whole pose, unlike a bad position.
	const auto Finite = [](double V) { return FMath::IsFinite(V) && FMath::Abs(V) < 1.0e7 ? V : 0.0; };
	Avatar->SetPoseTarget(VornicRelaySpace::ToUE((*P)[0], (*P)[1], (*P)[2]),
		VornicRelaySpace::ViewToUE(Finite(JsonNumber(Msg, TEXT("y"), 0)), Finite(JsonNumber(Msg, TEXT("x"), 0))), Mode);

	const bool bHasJoints = Msg->HasField(TEXT("j"));
	const bool bHasHands = Msg->HasField(TEXT("h"));
	// This guess from the mode and the hand fields counts only when "nav" is no usable number. A
	// sent value wins, and the clamps to 0..12 and 0..3 bound what is cast to the enums below.
	int32 Navigation = Mode == EVornicPeerMode::Mechanical ? 7 : (bHasJoints || bHasHands) ? 3 : 1;
	Navigation = ClampedWhole(*Msg, TEXT("nav"), 12).Get(Navigation);
	const int32 Device = ClampedWhole(*Msg, TEXT("dev"), 3).Get(1);
	if (IsValid(Proxy) && !Proxy->IsActorBeingDestroyed())
	{
		Proxy->SetProxyState(static_cast<ENavigationMode>(Navigation), static_cast<EDeviceCategory>(Device), JsonBool(Msg, TEXT("ht"), bHasJoints));
	}

	TOptional<FTransform> Hands[2];
	float BeamLength[2] = {0.0f, 0.0f};
	FVector BeamDirection[2] = {FVector::ZeroVector, FVector::ZeroVector};
	const TSharedPtr<FJsonObject>* HandsObject = nullptr;
	if (Msg->TryGetObjectField(TEXT("h"), HandsObject) && HandsObject && HandsObject->IsValid())
	{
		for (int32 Side = 0; Side < 2; ++Side)
		{
			// Seven numbers are the position and the rotation. A side with fewer is skipped on its
			// own, so the other hand still arrives.
			const TOptional<TArray<double>> N = NumbersOf(*HandsObject, Side == 0 ? TEXT("l") : TEXT("r"), 7);
			if (!N.IsSet())
			{
				continue;
			}
			const TArray<double>& V = *N;
			const FQuat Wire(V[3], V[4], V[5], V[6]);
			const FTransform Hand(VornicRelaySpace::GripToUE(Wire), VornicRelaySpace::ToUE(V[0], V[1], V[2]), FVector::OneVector);
			Hands[Side] = Hand;
			// Metres back to centimetres: 2.5 becomes 250. A negative or absent length gives 0,
			// which leaves the beam without length.
			BeamLength[Side] = V.Num() > 7 ? static_cast<float>(FMath::Max(V[7], 0.0) * 100.0) : 0.0f;
			// The direction takes elements 8 to 10, hence eleven numbers. The wire rotation comes
			// from a peer and may be close to zero; it then has no meaningful normal form, and the
			// direction stays zero.
			if (V.Num() >= 11 && Wire.SizeSquared() > 1.0e-8)
			{
				// The received direction is local to the wire rotation, but the avatar gets one
				// local to the hand's Unreal rotation. It therefore goes through world space: out
				// with the wire rotation, across to Unreal axes, then back in on the next line
				// with the rotation built above.
				const FVector World = SafeUnit(VornicRelaySpace::ToUE(Wire.GetNormalized().RotateVector(FVector(V[8], V[9], V[10]))));
				BeamDirection[Side] = Hand.GetRotation().UnrotateVector(World);
			}
		}
	}
	Avatar->SetHandTargets(Hands[0], Hands[1]);
	Avatar->SetHandBeams(BeamLength[0], BeamDirection[0], BeamLength[1], BeamDirection[1]);

	TArray<FVector> Joints[2];
	const TSharedPtr<FJsonObject>* JointsObject = nullptr;
	if (Msg->TryGetObjectField(TEXT("j"), JointsObject) && JointsObject && JointsObject->IsValid())
	{
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const TOptional<TArray<double>> N = NumbersOf(*JointsObject, Side == 0 ? TEXT("l") : TEXT("r"), 100);
			if (!N.IsSet())
			{
				continue;
			}
			const TArray<double>& V = *N;
			const FVector Base(V[0], V[1], V[2]);
			Joints[Side].Add(VornicRelaySpace::ToUE(Base));
			// K = 1 reads elements 3 to 5 and K = 24 reads 72 to 74, so a hand yields 25 points
			// with the base. The radii from element 75 on are not read, though the minimum of 100
			// numbers requires them. Offsets are millimetres: 23 adds 0.023 m.
			for (int32 K = 1; K < 25; ++K)
			{
				const int32 I = 3 * K;
				Joints[Side].Add(VornicRelaySpace::ToUE(Base + 0.001 * FVector(V[I], V[I + 1], V[I + 2])));
			}
		}
	}
	Avatar->SetJointTargets(Joints[0], Joints[1]);
}

// Sending the own pose ------------------------------------------------------------------------------

void UVornicCollabSceneSession::StreamPose(double Now)
{
	// At most one pose per 0.08 s, or 12.5 a second. LastPoseSentAt advances only on a real send,
	// so after a quiet spell the pose is compared on every frame and a movement goes out at once.
	if (!bActive || bLeft || !IsSocketOpen() || MyPeerId == -1 || Now - LastPoseSentAt < 0.08)
	{
		return;
	}
	const UWorld* World = GetWorld();
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	const IVornicCharacterInterface* Character = IsValid(Local) ? Local->GetSimCharacter() : nullptr;
	if (!Character)
	{
		return;
	}
	FVector Position;
	FRotator Rotation;
	Character->GetView(Position, Rotation);
	AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(Local->GetPawn());
	if (IsValid(VR))
	{
		// In VR the headset's view overwrites the character's, so peers see where the head is.
		VR->GetHeadsetView(Position, Rotation);
	}
	FString ModeLetter = TEXT("w");
	// Mechanical mode is tested first and wins over flying.
	if (Local->GetViewerMode() == ENavigationMode::eMechanical)
	{
		ModeLetter = TEXT("m");
	}
	else if (const AVornicCommonCharacter* Common = Cast<AVornicCommonCharacter>(Local->GetPawn()); IsValid(Common) && Common->IsFlying())
	{
		ModeLetter = TEXT("f");
	}
	TSharedPtr<FJsonObject> H;
	TSharedPtr<FJsonObject> J;
	if (IsValid(VR))
	{
		for (int32 Side = 0; Side < 2; ++Side)
		{
			const TCHAR* Key = Side == 0 ? TEXT("l") : TEXT("r");
			AVornicVRActor* Hand = Side == 0 ? VR->LeftHandController : VR->RightHandController;
			TArray<double> Numbers;
			if (JointEntry(Hand, Numbers))
			{
				J = J.IsValid() ? J : MakeShared<FJsonObject>();
				J->SetField(Key, VornicCollab::NumberArray(Numbers));
				// A side goes out either as joints or as a controller, never as both. The two
				// sides are independent, so one hand may be in "j" while the other is in "h". The
				// objects are created on first use, which keeps an unused field out of the
				// message.
				continue;
			}
			const UMotionControllerComponent* Controller = VR->GetMotionController(Side == 0 ? AVornicVRCharacter::LeftHandId : AVornicVRCharacter::RightHandId);
			if (Controller && Controller->IsTracked())
			{
				H = H.IsValid() ? H : MakeShared<FJsonObject>();
				H->SetField(Key, VornicCollab::NumberArray(ControllerEntry(Controller, IsValid(Hand) ? Hand : nullptr, Local->bShowBeam)));
			}
		}
	}
	const int32 Navigation = static_cast<int32>(Local->GetViewerMode());
	const int32 Device = static_cast<int32>(Local->GetDeviceDataCategory());
	const bool bHandTracking = Local->GetHandTrackingEnabled();
	// Built from the rounded numbers that will be sent, so hand jitter below the rounding is not a
	// change. A walking player without hands, with navigation 1, device 1 and no hand tracking,
	// gives "w|1/1/0".
	const FString Signature = ModeLetter + (H.IsValid() ? VornicCollab::ToJson(H.ToSharedRef()) : FString())
		+ (J.IsValid() ? VornicCollab::ToJson(J.ToSharedRef()) : FString()) + FString::Printf(TEXT("|%d/%d/%d"), Navigation, Device, bHandTracking ? 1 : 0);
	// Normalising takes the short way round: from 359.9 to 0.1 degrees is a change of 0.2, not
	// -359.8, and stays below the threshold.
	const double YawChange = FRotator::NormalizeAxis(Rotation.Yaw - LastPoseRotation.Yaw);
	// A still player is repeated after 1.5 s. Otherwise it takes a move of 1 cm, a turn of 0.3
	// degrees or a new signature. Roll is neither compared nor sent.
	const bool bSend = Now - LastPoseSentAt > 1.5 || FVector::Dist(Position, LastPosePosition) >= 1.0 || FMath::Abs(YawChange) >= 0.3
		|| FMath::Abs(Rotation.Pitch - LastPoseRotation.Pitch) >= 0.3 || !Signature.Equals(LastPoseSignature, ESearchCase::IgnoreCase);
	if (!bSend)
	{
		return;
	}
	// These hold the last pose sent, not the last one looked at, so slow drift adds up: steps of
	// 0.4 cm are sent at the third, when the distance reaches 1.2. Storing them on every check
	// would let slow movement go unnoticed until the repeat.
	LastPosePosition = Position;
	LastPoseRotation = Rotation;
	LastPoseSignature = Signature;
	LastPoseSentAt = Now;
	double Yaw = 0.0, Pitch = 0.0;
	VornicRelaySpace::ViewToBabylon(Rotation, Yaw, Pitch);
	const TSharedRef<FJsonObject> Pose = MakeShared<FJsonObject>();
	Pose->SetStringField(TEXT("t"), VornicCollab::PoseType);
	Pose->SetField(TEXT("p"), Vec3(VornicRelaySpace::ToBabylon(Position)));
	Pose->SetNumberField(TEXT("y"), R4(Yaw));
	Pose->SetNumberField(TEXT("x"), R4(Pitch));
	Pose->SetStringField(TEXT("m"), ModeLetter);
	Pose->SetNumberField(TEXT("nav"), Navigation);
	Pose->SetNumberField(TEXT("dev"), Device);
	Pose->SetBoolField(TEXT("ht"), bHandTracking);
	if (H.IsValid())
	{
		Pose->SetObjectField(TEXT("h"), H);
	}
	if (J.IsValid())
	{
		Pose->SetObjectField(TEXT("j"), J);
	}
	Send(Pose);
}

// Carried nodes and placeholders --------------------------------------------------------------------

FString UVornicCollabSceneSession::SequenceGuid(const AVornicAnimationSequence* Sequence) const
{
	if (!IsValid(Sequence))
	{
		return FString();
	}
	// A catalog model's sequence is known under its part GUID.
	if (const FString* Registered = RuntimeSequenceGuids.Find(Sequence))
	{
		return *Registered;
	}
	// A sequence of another package that was never registered is unknown to the room.
	const FVornicGUID Entity = Sequence->GetEntityGuid();
	return Entity.PackageID == UVornicData::MainPackageID ? UVornicRoomClock::Key(Entity) : FString();
}

// StreamCarries uses the result to choose the message: with a sequence the carried node is sent as
// a sequence frame, with null as a plain transform.
AVornicAnimationSequence* UVornicCollabSceneSession::GrabSequenceOf(const AVornicTransformNode* Node) const
{
	if (!IsValid(Node))
	{
		return nullptr;
	}
	const UVornicActionGrabSequenceComponent* Component = Node->GetGrabSequenceComponent();
	// Without the node's own, the first registered grab-sequence component it has.
	if (!IsValid(Component))
	{
		TArray<UVornicActionGrabSequenceComponent*> Components;
		Node->GetComponents(Components);
		UVornicActionGrabSequenceComponent* const* First = Components.FindByPredicate([](const UVornicActionGrabSequenceComponent* Each) { return IsValid(Each) && Each->IsRegistered(); });
		Component = First ? *First : nullptr;
	}
	AVornicAnimationSequence* Sequence = IsValid(Component) ? Component->GetSequence() : nullptr;
	return IsValid(Sequence) ? Sequence : nullptr;
}

AVornicAnimationSequence* UVornicCollabSceneSession::FindSequence(const FString& Guid) const
{
	// A catalog model's sequence: the registry's answer stands, even when it is gone.
	if (const TWeakObjectPtr<AVornicAnimationSequence>* Registered = Guid.IsEmpty() ? nullptr : RuntimeSequences.Find(VornicCollab::NormGuid(Guid)))
	{
		AVornicAnimationSequence* Sequence = Registered->Get();
		return IsValid(Sequence) ? Sequence : nullptr;
	}
	FGuid Parsed;
	if (Guid.IsEmpty() || !FGuid::Parse(VornicCollab::NormGuid(Guid), Parsed))
	{
		return nullptr;
	}
	const AVornicViewerGameState* State = FindGameState();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	const UVornicPackage* Package = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	// Searched in the main package only, which mirrors SequenceGuid: it hands out an entity key
	// only for sequences of that package.
	AVornicAnimationSequence* Sequence = Package ? Package->FindSequences(FVornicGUID(UVornicData::MainPackageID, Parsed)) : nullptr;
	return IsValid(Sequence) ? Sequence : nullptr;
}

void UVornicCollabSceneSession::ApplySeq(const FString& Guid, double Frame, int32 RunNumber, int32 Sender)
{
	AVornicAnimationSequence* Sequence = FindSequence(Guid);
	if (!Sequence || Sequence->IsActorBeingDestroyed() || !FMath::IsFinite(Frame) || FMath::Abs(Frame) >= 1.0e7)
	{
		return;
	}
	// A negative run number skips every ordering test below, and the frame is applied as it comes.
	// With RunCount 5, a frame of run 4 is dropped while one of run 5 or 6 goes on to the next
	// tests.
	if (RunNumber >= 0)
	{
		// A frame of a run older than the one this machine started last.
		if (Sequence->RunCount > RunNumber)
		{
			return;
		}
		// A sequence started later on some of the same nodes has taken them over.
		const AVornicViewerGameState* State = FindGameState();
		const UVornicData* Data = State ? State->GetVornicData() : nullptr;
		if (const UVornicPackage* Package = Data ? Data->GetPackage(Sequence->GetEntityGuid().PackageID) : nullptr)
		{
			for (const AVornicAnimationSequence* Other : Package->Sequences)
			{
				// One shared transform is enough to drop the whole frame, including its effect on
				// nodes the later sequence does not touch. Only sequences of the same package are
				// compared.
				if (Other != Sequence && IsValid(Other) && !Other->IsActorBeingDestroyed() && Other->StartOrder > Sequence->StartOrder
					&& Other->TransformGuids.Intersect(Sequence->TransformGuids).Num() > 0)
				{
					return;
				}
			}
		}
		// The echo of a stop this machine announced for this very run (never a host's frame on a guest,
		// nor any frame while no host is known).
		const bool bFromOtherThanHost = bIsRoomHost || (HostPeerId != -1 && Sender != HostPeerId);
		const int32* Announced = SequenceStops.Find(VornicCollab::NormGuid(Guid));
		// All of it must hold: the sequence stands still, is still in the run the frame names, and
		// that run's stop was announced from here. Otherwise a late frame could pull the stopped
		// sequence back to an earlier position.
		if (bFromOtherThanHost && !Sequence->IsPlaying() && Sequence->RunCount == RunNumber && Announced && *Announced == RunNumber)
		{
			return;
		}
	}
	// Playback is stopped before seeking, so that it does not carry the sequence on from the
	// received frame.
	if (Sequence->IsPlaying())
	{
		Sequence->Stop();
	}
	Sequence->Seek(static_cast<float>(Frame));
}

void UVornicCollabSceneSession::NotifySequenceStopped(AVornicAnimationSequence* Sequence)
{
	if (!CanSendNotice() || !IsValid(Sequence))
	{
		return;
	}
	const FString Guid = SequenceGuid(Sequence);
	if (Guid.IsEmpty())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("guid"), Guid);
	Ev->SetNumberField(TEXT("f"), R4(Sequence->GetCurrentFrame()));
	Ev->SetNumberField(TEXT("n"), Sequence->RunCount);
	// Recorded under the normalised GUID because ApplySeq looks it up that way, and before the
	// send, so the run is known by the time a frame for it can come back.
	SequenceStops.Add(VornicCollab::NormGuid(Guid), Sequence->RunCount);
	SendEv(TEXT("seq"), Ev);
}

void UVornicCollabSceneSession::StreamCarries(double Now)
{
	// At most one round per 0.05 s, or 20 a second, for all carried things together.
	if ((LocalHolds.IsEmpty() && HandHolds.IsEmpty() && HandSequences.IsEmpty()) || !bActive || bLeft || !IsSocketOpen() || MyPeerId == -1
		|| Now - LastCarriesAt < 0.05)
	{
		return;
	}
	LastCarriesAt = Now;
	// A sequence the room does not know by a GUID (another package's, never registered) has nothing
	// to name it by: its frames are not sent.
	for (auto It = HandSequences.CreateIterator(); It; ++It)
	{
		if (const AVornicAnimationSequence* Sequence = It->Value.Get(); IsValid(Sequence))
		{
			SendSequenceFrame(It->Key, *Sequence);
		}
		else
		{
			// The sequence is gone, so its entry goes too. Removal through the iterator keeps the
			// walk over the map valid.
			It.RemoveCurrent();
		}
	}
	// The union of both sets, so a node held in both ways is sent once per round.
	TSet<FString> Held = LocalHolds;
	Held.Append(HandHolds);
	for (const FString& Guid : Held)
	{
		AVornicTransformNode* Node = FindNode(Guid);
		if (!IsLiveNode(Node))
		{
			continue;
		}
		if (const AVornicAnimationSequence* Sequence = GrabSequenceOf(Node))
		{
			SendSequenceFrame(SequenceGuid(Sequence), *Sequence);
			// A node driven by a sequence sends no transform of its own, even when the sequence
			// has no GUID the room knows.
			continue;
		}
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), Guid);
		CaptureXf(Node, *Ev);
		StampClock(Ev);
		SendEv(TEXT("xf"), Ev);
	}
}

void UVornicCollabSceneSession::StreamPlaceholders(double Now)
{
	if (LocalWaits.IsEmpty() || !bActive || bLeft || !IsSocketOpen() || MyPeerId == -1 || Now - LastPlaceholdersAt < 0.1)
	{
		return;
	}
	LastPlaceholdersAt = Now;
	for (const FLocalWait& Wait : LocalWaits)
	{
		const AVornicPlacementActor* Placement = Wait.Actor.Get();
		const UBoxComponent* Box = IsValid(Placement) ? Placement->PlacementMeshComponent : nullptr;
		// A wait that has already spawned its model, or whose placement box is gone, has nothing
		// left to show and is passed over without being removed.
		if (Wait.bSpawned || !IsValid(Box))
		{
			continue;
		}
		const FTransform World = Box->GetComponentTransform();
		const FVector E = Box->GetUnscaledBoxExtent();
		const FVector S = World.GetScale3D();
		const FQuat R = VornicRelaySpace::ToBabylon(World.GetRotation());
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("id"), Wait.Id);
		Ev->SetField(TEXT("p"), Vec3(VornicRelaySpace::ToBabylon(World.GetLocation())));
		Ev->SetArrayField(TEXT("r"), VornicRelaySpace::Numbers({R.X, R.Y, R.Z, R.W}));
		// Full edge lengths in metres, from half extents times scale. Y and Z change places for
		// the wire's axes, and the absolute value keeps a mirrored scale from giving a negative
		// size. Half extents (50, 25, 100) at scale 1 give (1, 2, 0.5).
		Ev->SetField(TEXT("s"), Vec3(FVector(FMath::Abs(2 * E.X * S.X), FMath::Abs(2 * E.Z * S.Z), FMath::Abs(2 * E.Y * S.Y)) / 100.0));
		SendEv(TEXT("sbmove"), Ev);
	}
}

// Thrown and knocked bodies -------------------------------------------------------------------------

void UVornicCollabSceneSession::CollectMoving(TSet<FString>& Out) const
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (TActorIterator<AVornic3DPhysicsNode> It(World); It; ++It)
	{
		AVornic3DPhysicsNode* Body = *It;
		if (!IsAwake(Body))
		{
			continue;
		}
		AVornicTransformNode* Owner = Body;
		// Starts at the body itself and stops at the nearest node with the attribute; without one
		// the body stands for itself. Several bodies below one such node thus collapse into a
		// single GUID in the set.
		for (AVornicTransformNode* Walk = Body; IsValid(Walk); Walk = Walk->GetParentNode())
		{
			if (Walk->NodeHasAttribute(TEXT("SimulatePhysics")))
			{
				Owner = Walk;
				break;
			}
		}
		const FString Guid = NodeGuid(Owner);
		if (!Guid.IsEmpty())
		{
			Out.Add(Guid);
		}
	}
}

void UVornicCollabSceneSession::NoteThrow(const FString& Guid, double Now)
{
	Settling.Add(Guid, FSettling{Now + 20.0, Now + 120.0});
	// The record of what was already moving is taken only when no window is running. With throws
	// at 100 and 110 the window end moves from 120 to 130, but the record stays that of 100, so
	// bodies the first throw knocked still count as knocked. The test must therefore come before
	// KnockWindowEnd is moved.
	if (Now >= KnockWindowEnd)
	{
		MovingBeforeThrow.Reset();
		CollectMoving(MovingBeforeThrow);
		// The thrown body is already tracked in Settling and is not counted among the bystanders.
		MovingBeforeThrow.Remove(Guid);
	}
	KnockWindowEnd = Now + 20.0;
}

void UVornicCollabSceneSession::ClaimKnocked(double Now)
{
	// Each scan walks all physics nodes of the world, so it runs at most four times a second and
	// only while a throw's window is open.
	if (Now >= KnockWindowEnd || KnockClaimsBlockedUntil > Now || Now - LastKnockScanAt < 0.25)
	{
		return;
	}
	LastKnockScanAt = Now;
	TSet<FString> Moving;
	CollectMoving(Moving);
	for (const FString& Guid : Moving)
	{
		// A body is claimed only if it began to move after the throw and nobody has charge of it:
		// it is not settling already, not held here, and not held or suspended through a peer.
		if (!MovingBeforeThrow.Contains(Guid) && !Settling.Contains(Guid) && !LocalHolds.Contains(Guid) && !HandHolds.Contains(Guid)
			&& !RemoteHolds.Contains(Guid) && !RemoteSuspended.Contains(Guid))
		{
			Settling.Add(Guid, FSettling{Now + 20.0, Now + 120.0});
		}
	}
}

void UVornicCollabSceneSession::SendRestPoses(double Now)
{
	// While the outbox is active the entries simply wait in Settling; none is sent or dropped.
	if (bOutboxActive)
	{
		return;
	}
	// Runs before the loop because it may add to Settling, which must not grow while it is being
	// iterated. Newly claimed bodies are then looked at in this same pass.
	ClaimKnocked(Now);
	for (auto It = Settling.CreateIterator(); It; ++It)
	{
		const FString Guid = It->Key;
		FSettling& S = It->Value;
		// A body picked up again here is treated like one that no longer exists: its entry ends
		// without a rest pose.
		AVornicTransformNode* Node = LocalHolds.Contains(Guid) ? nullptr : FindNode(Guid);
		if (!Node)
		{
			It.RemoveCurrent();
			continue;
		}
		// The tracked node may be a parent of the simulated body. The body decides whether things
		// are still moving, while the pose sent below is that of the node. Without a body it
		// counts as at rest.
		const AVornicTransformNode* Body = Node->IsA<AVornic3DPhysicsNode>() ? Node : Node->GetFirstPhysicsChild();
		const bool bAwake = IsAwake(Body);
		// A body thrown at 100 that sleeps at 103 is sent on the next pass and forgotten. One that
		// keeps moving is sent at about 120 and every 20 s after that, until the pose at about 220
		// is its last.
		if (bAwake && S.CheckAt > Now)
		{
			continue;
		}
		// Without an open session nothing is sent, yet the entry is still postponed or removed
		// below.
		if (bActive && !bLeft && IsSocketOpen() && MyPeerId != -1)
		{
			const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
			Ev->SetStringField(TEXT("guid"), Guid);
			Ev->SetNumberField(TEXT("fin"), 1);
			CaptureXf(Node, *Ev);
			SendEv(TEXT("xf"), Ev);
		}
		if (bAwake && S.GiveUpAt > Now)
		{
			S.CheckAt = Now + 20.0;
		}
		else
		{
			It.RemoveCurrent();
		}
	}
}

// Video sync ----------------------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::VideoRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	UWorld* World = GetWorld();
	if (!World)
	{
		return Rows;
	}
	for (TActorIterator<AVornicVideoMaterial> It(World); It; ++It)
	{
		const AVornicVideoMaterial* Video = *It;
		if (!IsValid(Video) || Video->IsActorBeingDestroyed() || Video->GetEntityGuid().PackageID != UVornicData::MainPackageID)
		{
			continue;
		}
		const double Seconds = Video->GetPlaybackSeconds();
		const bool bPlaying = Video->bWantsToPlay;
		// A video standing at its start is left out. Followers treat an unnamed video as one that
		// should not play, so leaving it out loses nothing about playback.
		if (!bPlaying && Seconds <= 0.0)
		{
			continue;
		}
		// The order GUID, playing flag, seconds is fixed: StreamVideos and ApplyVideoSync read the
		// cells by index.
		Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(Video->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower)),
			MakeShared<FJsonValueNumber>(bPlaying ? 1 : 0), MakeShared<FJsonValueNumber>(R4(Seconds))}));
	}
	return Rows;
}

void UVornicCollabSceneSession::StreamVideos(double Now)
{
	// Only the host speaks for the videos, and only with peers to hear it. The state is examined
	// at most four times a second.
	if (!bIsRoomHost || !bActive || bLeft || !IsSocketOpen() || MyPeerId == -1 || Peers.IsEmpty() || Now - LastVideoCheckAt < 0.25)
	{
		return;
	}
	LastVideoCheckAt = Now;
	const TArray<TSharedPtr<FJsonValue>> Rows = VideoRows();
	FString Signature;
	bool bAnyPlaying = false;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>& Cells = Row->AsArray();
		const bool bPlaying = Cells[1]->AsNumber() != 0;
		bAnyPlaying |= bPlaying;
		// A playing video writes 0 for its position, since otherwise its normal progress would
		// look like a change at every check. A paused one counts in tenths of a second: 12.34 is
		// written as 123, so seeking while paused is noticed.
		Signature += FString::Printf(TEXT("%s:%d:%d;"), *Cells[0]->AsString(), bPlaying ? 1 : 0, bPlaying ? 0 : FMath::RoundToInt(Cells[2]->AsNumber() * 10.0));
	}
	// An empty list after a non-empty one is a change: the followers pause what played.
	const bool bChanged = !Signature.Equals(LastVideoSignature, ESearchCase::IgnoreCase) || (Rows.IsEmpty() && bLastVideoRowsNonEmpty);
	// Changes go out at once. While something plays, the list is also repeated each second, so
	// followers can correct their drift.
	if (!bChanged && !(bAnyPlaying && Now - LastVideoSentAt >= 1.0))
	{
		return;
	}
	LastVideoSignature = Signature;
	LastVideoSentAt = Now;
	bLastVideoRowsNonEmpty = !Rows.IsEmpty();
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetArrayField(TEXT("v"), Rows);
	SendEv(TEXT("vsync"), Ev);
}

void UVornicCollabSceneSession::ApplyVideoSync(const TSharedRef<FJsonObject>& Ev, double ReceivedAt)
{
	const AVornicViewerGameState* State = FindGameState();
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	const UVornicPackage* Package = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
	const TArray<TSharedPtr<FJsonValue>>* Rows = nullptr;
	if (!Package || !Ev->TryGetArrayField(TEXT("v"), Rows) || !Rows)
	{
		return;
	}
	// The time this message waited here plus a fixed 0.05 s. It is added to playing videos only:
	// position 10 in a message received 0.02 s ago becomes 10.07, while a paused one stays at 10.
	const double Lag = (FPlatformTime::Seconds() - ReceivedAt) + 0.05;
	TSet<const AVornicVideoMaterial*> Named;
	for (const TSharedPtr<FJsonValue>& Row : *Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 3)
		{
			continue;
		}
		FGuid Parsed;
		if (!FGuid::Parse(VornicCollab::NormGuid(VornicCollab::JsonText((*Cells)[0], FString())), Parsed))
		{
			continue;
		}
		const FVornicEntityRef* Ref = Package->GetEntityRef(FVornicGUID(UVornicData::MainPackageID, Parsed));
		AVornicVideoMaterial* Video = Ref ? Cast<AVornicVideoMaterial>(Ref->GetUObject()) : nullptr;
		double Playing = 0.0, Seconds = 0.0;
		// Bad rows are skipped one by one. A video whose row is skipped here does not enter Named,
		// so the second pass pauses it if it is playing.
		if (!IsValid(Video) || Video->IsActorBeingDestroyed() || !(*Cells)[1]->TryGetNumber(Playing) || !(*Cells)[2]->TryGetNumber(Seconds)
			|| !FMath::IsFinite(Seconds) || Seconds < 0.0 || Seconds > 1.0e7)
		{
			continue;
		}
		Named.Add(Video);
		Video->SyncTo(Playing != 0.0, Seconds + (Playing != 0.0 ? Lag : 0.0), 0.4);
	}
	if (UWorld* World = GetWorld())
	{
		// Second pass: a main package video that plays here but was not named is paused where it
		// stands. An empty list therefore pauses them all.
		for (TActorIterator<AVornicVideoMaterial> It(World); It; ++It)
		{
			AVornicVideoMaterial* Video = *It;
			if (IsValid(Video) && !Video->IsActorBeingDestroyed() && Video->GetEntityGuid().PackageID == UVornicData::MainPackageID && !Named.Contains(Video)
				&& Video->bWantsToPlay)
			{
				Video->SyncTo(false, Video->GetPlaybackSeconds(), 0.4);
			}
		}
	}
}

void UVornicCollabSceneSession::LandLeaversGlides(int32 PeerId)
{
	for (const TPair<FString, FRemoteHold>& Hold : RemoteHolds)
	{
		FXfGlide Glide;
		// The peer is compared first, so glides of other holders are not taken out. The holds
		// themselves are only read, which means they must still be in RemoteHolds when this is
		// called.
		if (Hold.Value.Peer != PeerId || !Glides.RemoveAndCopyValue(Hold.Key, Glide))
		{
			continue;
		}
		AVornicTransformNode* Node = FindNode(Hold.Key);
		if (IsLiveNode(Node) && Node->GetBaseComponent())
		{
			// The glide has just been removed and can no longer finish, so the node jumps to its
			// target instead of stopping halfway. If the node is gone, the glide is dropped all
			// the same.
			Node->GetBaseComponent()->SetWorldTransform(Glide.Target);
		}
	}
}

// Spreading newcomers ------------------------------------------------------------------------------

void UVornicCollabSceneSession::SpawnApart(int32 Count)
{
	if (bSpawnedApart)
	{
		return;
	}
	// Set before the checks below, so this counts as done even when there is no pawn or Count is
	// not positive. The pawn is moved at most once while the flag stays set.
	bSpawnedApart = true;
	const UWorld* World = GetWorld();
	const APlayerController* Local = VornicLocalPlayer::GetController(World);
	APawn* Pawn = Local ? Local->GetPawn() : nullptr;
	USceneComponent* Root = Pawn ? Pawn->GetRootComponent() : nullptr;
	if (!Root || Count <= 0)
	{
		return;
	}
	// Right and forward, in units of the ring's radius.
	static const int32 SpawnRing[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
	// Eight places per ring, then a wider ring. Count 1 gives place 0 at 150 to the right; Count 9
	// gives place 0 again, but at 300. The diagonal places lie further out than the radius, about
	// 212 in the first ring.
	const int32 N = Count - 1;
	const int32* Slot = SpawnRing[N % 8];
	const double Radius = 150.0 * (N / 8 + 1);
	// Only the yaw is used, so a tilted root does not push the pawn up or down. Forward is X and
	// right is Y, which is why the two slot numbers are swapped.
	const FVector Offset = FRotator(0.0, Root->GetComponentRotation().Yaw, 0.0).RotateVector(FVector(Slot[1] * Radius, Slot[0] * Radius, 0.0));
	// Moved without a sweep, so obstacles on the way neither stop nor shorten the step.
	Pawn->SetActorLocation(Root->GetComponentLocation() + Offset, false, nullptr, ETeleportType::TeleportPhysics);
}

void UVornicCollabSceneSession::ShowRoomToast(const FString& Text) const
{
	const UWorld* World = GetWorld();
	const APlayerController* Local = VornicLocalPlayer::GetController(World);
	const AVornicHUD* Hud = Local ? Cast<AVornicHUD>(Local->GetHUD()) : nullptr;
	UVornicSceneUIRootBase* Root = Hud && Hud->SceneUIController ? Hud->SceneUIController->Root : nullptr;
	// With any link of the chain from controller to HUD to UI root missing, the text is dropped
	// silently, so callers need not check for a UI.
	if (Root)
	{
		Root->ShowToast(Text);
	}
}

void UVornicCollabSceneSession::RefreshSceneUI() const
{
	const UWorld* World = GetWorld();
	const APlayerController* Local = VornicLocalPlayer::GetController(World);
	const AVornicHUD* Hud = Local ? Cast<AVornicHUD>(Local->GetHUD()) : nullptr;
	if (UVornicSceneUIActionsController* Actions = Hud && Hud->SceneUIController ? Hud->SceneUIController->ActionsController : nullptr)
	{
		Actions->ApplyPermissions();
	}
}

void UVornicCollabSceneSession::RefreshSearchButtons() const
{
	const UWorld* World = GetWorld();
	const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	const AVornicHUD* Hud = Local ? Cast<AVornicHUD>(Local->GetHUD()) : nullptr;
	if (UVornicSceneUISearchController* Search = Hud && Hud->SceneUIController ? Cast<UVornicSceneUISearchController>(Hud->SceneUIController->SearchController) : nullptr)
	{
		Search->RefreshSearchActionStates();
	}
}

void UVornicCollabSceneSession::ShowPresenceToast(bool bJoined, const FString& Name) const
{
	const FString Who = Name.IsEmpty() ? VornicNewPortalLoc(TEXT("Guest"), TEXT("Guest")) : Name;
	const FString Text = bJoined ? VornicNewPortalLoc(TEXT("CollabChatJoined"), TEXT("{0} joined the room"))
								 : VornicNewPortalLoc(TEXT("CollabChatLeft"), TEXT("{0} left the room"));
	// The name goes into a placeholder within the whole translated sentence, so a language can put
	// it where its word order needs it.
	ShowRoomToast(Text.Replace(TEXT("{0}"), *Who));
}

// A peer's account id -------------------------------------------------------------------------------

void UVornicCollabSceneSession::ApplyPeerUid(const TSharedRef<FJsonObject>& Ev, int32 From)
{
	const FPeer* Entry = Peers.Find(From);
	if (!Entry)
	{
		return;
	}
	// The scene sees the account the peer names; the peer's record keeps the account the relay
	// listed, the only one that may prove the host.
	const double Value = VornicCollab::JsonNumber(Ev, TEXT("uid"), -1.0);
	// Just below 2^53, up to which a double holds every whole number exactly. The range test
	// before the cast also turns a missing, negative or non-finite value into -1; a fraction is
	// cut off.
	const int64 Uid = FMath::IsFinite(Value) && Value >= 0.0 && Value < 9.0e15 ? static_cast<int64>(Value) : -1;
	const AVornicController* Proxy = Entry->Controller.Get();
	if (AVornicPlayerState* State = IsValid(Proxy) ? Cast<AVornicPlayerState>(Proxy->PlayerState) : nullptr)
	{
		// PublicID is filled from a 32-bit value, so a larger id such as 3000000000 becomes -1
		// instead of wrapping into another number.
		State->PublicID = Uid >= 0 && Uid <= MAX_int32 ? static_cast<int32>(Uid) : -1;
	}
}

// The per-frame streams -----------------------------------------------------------------------------

void UVornicCollabSceneSession::RunStreams(float DeltaSeconds)
{
	// One reading serves all the streams, so their time limits are measured against the same
	// moment. It is platform time, which pausing or slowing the world does not affect.
	const double Now = FPlatformTime::Seconds();
	ApplyLatestPoses();
	StreamPose(Now);
	StreamCarries(Now);
	StreamPlaceholders(Now);
	SendRestPoses(Now);
	StreamVideos(Now);
	InterpolateTransforms(DeltaSeconds);
}

void UVornicCollabSceneSession::ForgetMotion()
{
	LatestPoses.Reset();
	Settling.Reset();
	MovingBeforeThrow.Reset();
	// With the window closed, ClaimKnocked does nothing, and the next throw makes a fresh record
	// of what is moving.
	KnockWindowEnd = 0.0;
	KnockClaimsBlockedUntil = 0.0;
	// A position no player can be near, so the next StreamPose finds a distance above its
	// threshold and sends even if the player has not moved. LastPoseSentAt is kept, so the minimum
	// gap between poses still applies.
	LastPosePosition = FVector(3.402823466e38f);
	LastPoseSignature.Reset();
}
