// The common character's life in a room: what it replicates, possession, the default avatar and the
// user's own avatar model, name tag, colour, attachment to a node and the blocker capsule.
#include "Characters/VornicCommonCharacter.h"
#include "VavuveRoVedeComponent.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicUserAvatarName.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Data/VornicTransform.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "EnhancedInputSubsystems.h"
#include "GameFramework/SpringArmComponent.h"
#include "InputMappingContext.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "Tools/VornicPreviewLinesActor.h"
#include "VornicSentWithinWorld.h"
#include "VornicVoiceManager.h"

namespace
{
	// Entity type of a skeletal joint node: an avatar whose head is one is rigged.
	constexpr int32 SkeletalJointEntityType = 20;
	// World units by which the placement node of a rigged avatar sits below the camera: a camera
	// at Z 160 puts the node at Z 141. An unrigged avatar gets no drop.
	constexpr double RiggedParentDrop = 19.0;

	// A null or dying head counts as not rigged, so callers can ask before they have checked the
	// pointer.
	bool IsRigged(const AVornicTransformNode* Head) { return IsValid(Head) && Head->GetEntityType() == SkeletalJointEntityType; }

	// True just when the document is there, has loaded on all clients and failed on none. One
	// failed client gives false, which keeps the default avatar on show instead of leaving that
	// user with nothing to see.
	bool IsLoadedEverywhere(const AVornicDocumentNode* Document)
	{
		if (!IsValid(Document))
		{
			return false;
		}
		bool bAllLoaded = false;
		bool bAnyFailed = false;
		Document->IsLoadedOnAllClients(bAllLoaded, bAnyFailed);
		return bAllLoaded && !bAnyFailed;
	}

	// Tests all ten numbers of the transform, since a single NaN or infinity would spread into
	// whatever is attached below the component it is applied to.
	bool IsFiniteTransform(const FTransform& Transform)
	{
		const FVector T = Transform.GetTranslation();
		const FVector S = Transform.GetScale3D();
		const FQuat R = Transform.GetRotation();
		return FMath::IsFinite(T.X) && FMath::IsFinite(T.Y) && FMath::IsFinite(T.Z) && FMath::IsFinite(S.X) && FMath::IsFinite(S.Y)
			&& FMath::IsFinite(S.Z) && FMath::IsFinite(R.X) && FMath::IsFinite(R.Y) && FMath::IsFinite(R.Z) && FMath::IsFinite(R.W);
	}

	// Sets both flags, so turning one of them back on does not bring the part back. Neither call
	// propagates, so components attached to the part keep their own visibility.
	void HideDefaultAvatarPart(UStaticMeshComponent* Part)
	{
		if (Part)
		{
			Part->SetVisibility(false);
			Part->SetHiddenInGame(true);
		}
	}
}

void AVornicCommonCharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// These three values start with the owner, who sends them through the Server_Send calls.
	// Sending them back would let the rep notifies overwrite the owner's present view with an
	// older one.
	DOREPLIFETIME_CONDITION(AVornicCommonCharacter, ServerFPSCamTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicCommonCharacter, ServerOriginComponentTransform, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicCommonCharacter, ServerCapsuleHalfHeight, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(AVornicCommonCharacter, GrabComponent, COND_OwnerOnly);
	DOREPLIFETIME(AVornicCommonCharacter, InteractionHandler);
	DOREPLIFETIME(AVornicCommonCharacter, PlayerName);
	DOREPLIFETIME(AVornicCommonCharacter, PlayerColor);
	DOREPLIFETIME(AVornicCommonCharacter, AvatarDocument);
	DOREPLIFETIME(AVornicCommonCharacter, AvatarHead);
	DOREPLIFETIME(AVornicCommonCharacter, AvatarBody);
	DOREPLIFETIME(AVornicCommonCharacter, AvatarParent);
	DOREPLIFETIME(AVornicCommonCharacter, bIsTalking);
	DOREPLIFETIME(AVornicCommonCharacter, bUserAttached);
	DOREPLIFETIME(AVornicCommonCharacter, AttachRelativeTransform);
	DOREPLIFETIME(AVornicCommonCharacter, SpeedMultiplier);
	DOREPLIFETIME(AVornicCommonCharacter, bFlying);
	// Kept as state besides the Clients_RemoveCollision call: a machine that receives the
	// character after that call was made still learns of it from this flag.
	DOREPLIFETIME(AVornicCommonCharacter, bCollisionRemoved);
}

// Possession --------------------------------------------------------------------------------------

void AVornicCommonCharacter::PossessedBy(AController* NewController)
{
	// Must come first: the base class sets the controller and player state that the steps below
	// read.
	Super::PossessedBy(NewController);
	// The director camera's operator is nobody the others should see by name.
	if (NewController)
	{
		// The controller's readable name is its player's name.
		const FString Name = NewController->PlayerState ? NewController->PlayerState->GetPlayerName() : NewController->GetHumanReadableName();
		// For this name, in any letter case, PlayerName keeps the value it had and no name is
		// pushed to the tag.
		if (!Name.Equals(TEXT("cameraman"), ESearchCase::IgnoreCase))
		{
			PlayerName = Name;
			// Rep notifies of C++ properties do not run on the server by themselves, so the setter
			// calls them by hand here and in the other places that change such a value.
			OnRep_PlayerName();
		}
	}
	// Has to precede the IsLoadedEverywhere test below, which reads the AvatarDocument copied
	// here.
	CopyPlayerStateAvatar();
	AVornicController* Controller = Cast<AVornicController>(NewController);
	// On the server, a controller has a local player just when its user sits at this machine. For
	// a remote user this is null and no input mapping is added here.
	if (Controller && Controller->GetLocalPlayer())
	{
		AddInputMappingContext();
	}
	if (AVornicPlayerState* State = GetVornicPlayerState())
	{
		// The avatar may be finished long after possession; OnAvatarFinished then fetches the
		// nodes again. The delegate holds one binding, so the character possessed last is the one
		// told.
		State->AvatarSetupFinished.BindUObject(this, &AVornicCommonCharacter::OnAvatarFinished);
	}
	// A headset character without hands tells of itself once it has made them.
	const AVornicVRCharacter* Headset = Cast<AVornicVRCharacter>(this);
	// One hand is enough to count as ready: with a left hand and no right one, the broadcast below
	// is made from here.
	const bool bAnnouncesItself = Headset && !Headset->GetVRActor(AVornicVRCharacter::LeftHandId) && !Headset->GetVRActor(AVornicVRCharacter::RightHandId);
	if (Controller && !bAnnouncesItself)
	{
		Controller->PawnPossessedEvent.Broadcast(this);
	}
	// A model that everyone already has, for instance after a change of character, is set up at
	// once. Otherwise the set-up waits for OnAvatarFinished.
	if (IsLoadedEverywhere(AvatarDocument))
	{
		Server_SetupAvatar();
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Repeats every second until Server_CheckForDefaultAvatar finds the document loaded everywhere
	// and clears the timer, or until EndPlay does.
	World->GetTimerManager().SetTimer(DefaultAvatarCheckTimer, this, &AVornicCommonCharacter::Server_CheckForDefaultAvatar, 1.0f, true);
	TWeakObjectPtr<AVornicCommonCharacter> WeakThis(this);
	// A timer running a lambda is not tied to the character's lifetime, hence the weak pointer.
	// Possessing again before it fires restarts the delay, because the same handle is used.
	World->GetTimerManager().SetTimer(
		CollisionRemovalTimer,
		[WeakThis]() {
			AVornicCommonCharacter* Self = WeakThis.Get();
			if (Self && !Self->bCollisionRemoved)
			{
				Self->bCollisionRemoved = true;
				Self->Clients_RemoveCollision();
			}
		},
		CollisionRemovalDelay, false);
}

void AVornicCommonCharacter::CopyPlayerStateAvatar()
{
	const AVornicPlayerState* State = GetVornicPlayerState();
	if (!State)
	{
		return;
	}
	PlayerColor = State->PlayerColor;
	OnRep_PlayerColor();
	// Any of these three may still be null when the user has no avatar yet; the code that uses
	// them checks for that.
	AvatarDocument = State->GetAvatarDocument();
	AvatarHead = State->AvatarHead;
	AvatarBody = State->AvatarBody;
}

void AVornicCommonCharacter::UnPossessed()
{
	Super::UnPossessed();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(CollisionRemovalTimer);
	}
	// Works on the character's own copies of the nodes, because the base call above has already
	// let go of the player state. The cast gives the braced list a single element type.
	for (AVornicTransformNode* Node : {static_cast<AVornicTransformNode*>(AvatarDocument), AvatarHead, AvatarBody})
	{
		if (IsValid(Node))
		{
			Node->SetViewerVisibility(false, true, true);
		}
	}
}

void AVornicCommonCharacter::EndPlay(const EEndPlayReason::Type Reason)
{
	Super::EndPlay(Reason);
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	const AVornicPlayerState* State = GetVornicPlayerState();
	// Only remote characters are registered as speakers in UpdateVoiceSpeakerBinding, so only they
	// are taken out again.
	if (!IsLocallyControlled() && State && !State->VoiceIdentity.IsEmpty())
	{
		Voice.ClearSpeakerActor(State->VoiceIdentity);
	}
	UnbindBeginPlayBindings();
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(CollisionRemovalTimer);
		World->GetTimerManager().ClearTimer(DefaultAvatarCheckTimer);
	}
	// The listen window ends and the capture stops and closes.
	StopVoiceCapture();
	// The recogniser goes with the character (it was only deactivated with the capture).
	if (SpeechComponent)
	{
		SpeechComponent->Deactivate();
		SpeechComponent->DestroyComponent();
		SpeechComponent = nullptr;
	}
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	// Only on a desktop computer is the lines actor destroyed from here; on other devices the
	// pointer is merely dropped below.
	if (Hardware && Hardware->GetDeviceData().DeviceCategory == EDeviceCategory::eDesktopComputer && IsValid(LinesActor))
	{
		LinesActor->Destroy();
	}
	LinesActor = nullptr;
	// The placement node of this user's avatar goes with the user.
	if (Reason == EEndPlayReason::Destroyed && HasAuthority() && IsValid(AvatarParent) && !AvatarParent->IsActorBeingDestroyed())
	{
		// Done by the server, which spawned the node, and only when the character itself was
		// destroyed. On a level change or at exit the node goes with its world.
		AvatarParent->Destroy();
	}
	Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector::ZeroVector, FVector::ForwardVector, FVector::UpVector);
}

// Avatar ------------------------------------------------------------------------------------------

bool AVornicCommonCharacter::Server_SetupAvatar_Validate()
{
	return true;
}

// Brings the model to the user by way of a helper node. The node is spawned at the head, the
// document is attached to it, and moving the node to the camera carries the whole model along, so
// the head ends up at the camera. After that the pieces are hung on the camera and the spring arm
// in place. Without a document, head or camera nothing is placed.
void AVornicCommonCharacter::Server_SetupAvatar_Implementation()
{
	if (IsValid(AvatarDocument) && IsValid(AvatarHead) && CameraComponent)
	{
		const bool bRigged = IsRigged(AvatarHead);
		AvatarHead->SetNodeMobility(EComponentMobility::Movable);
		const USceneComponent* DocumentRoot = AvatarDocument->GetRootComponent();
		// The node starts with the document's rotation, so the turn given to it later sets the
		// model's facing whatever way the document was turned before.
		const FRotator R = DocumentRoot ? DocumentRoot->GetComponentRotation() : FRotator::ZeroRotator;
		FVector P = FVector::ZeroVector;
		if (bRigged)
		{
			// For a rigged head the position of the joint itself is the reference point.
			P = AvatarHead->GetRootComponent() ? AvatarHead->GetRootComponent()->GetComponentLocation() : AvatarHead->GetActorLocation();
		}
		else
		{
			const FBox Box = AvatarHead->GetOverallBoundingBox();
			// An unrigged head is measured by the middle of its box: Min Z 100 and Max Z 140 give
			// Z 120. An empty box has no middle, so the actor's location is used.
			P = Box.IsValid ? (Box.Min + Box.Max) * 0.5 : AvatarHead->GetActorLocation();
		}
		FActorSpawnParameters Params;
		Params.Owner = this;
		// One parent per user: a repeated set-up replaces the earlier one.
		AVornicTransformNode* OldParent = AvatarParent;
		AvatarParent = GetWorld()->SpawnActor<AVornicTransformNode>(P, R, Params);
		if (AvatarParent)
		{
			AvatarParent->SetNodeMobility(EComponentMobility::Movable);
			AvatarDocument->SetNodeMobility(EComponentMobility::Movable);
			// Keeping the world transform leaves the model where it is and fixes its offset from
			// the node. This must happen before the node is moved, or the model would stay behind.
			AvatarDocument->AttachNodeTo(AvatarParent, FAttachmentTransformRules::KeepWorldTransform);
			FVector Location = CameraComponent->GetComponentLocation();
			if (bRigged)
			{
				Location.Z -= RiggedParentDrop;
			}
			// Only the yaw is taken over, so the model stands upright even if the user is looking
			// at the floor. A camera yaw of 30 gives the node a yaw of 120.
			const FRotator Yaw(0.0, CameraComponent->GetComponentRotation().Yaw + 90.0, 0.0);
			AvatarParent->SetNodeTransform_Internal(FTransform(Yaw, Location, FVector(1.0)), false, true);
		}
		if (!bRigged)
		{
			// A separate head goes straight on the camera and so follows the view, pitch included.
			// A rigged one stays in its skeleton and is turned in ApplyFPSCamTransform instead.
			AvatarHead->AttachNodeTo(CameraComponent, FAttachmentTransformRules::KeepWorldTransform);
		}
		if (HeadSpringArmComponent)
		{
			// The document leaves the placement node here but keeps the place the node gave it.
			// From now on it moves with the arm.
			AvatarDocument->AttachNodeTo(HeadSpringArmComponent, FAttachmentTransformRules::KeepWorldTransform);
			if (!bRigged && IsValid(AvatarBody))
			{
				AvatarBody->AttachNodeTo(HeadSpringArmComponent, FAttachmentTransformRules::KeepWorldTransform);
			}
		}
		if (IsValid(OldParent) && OldParent != AvatarParent && !OldParent->IsActorBeingDestroyed())
		{
			// The old node goes last, when the document has been attached elsewhere and no longer
			// hangs from it.
			OldParent->Destroy();
		}
		AvatarHead->SetViewerVisibility(true, true, true);
		if (const AVornicSkeletalJointNode* Joint = bRigged ? Cast<AVornicSkeletalJointNode>(AvatarHead) : nullptr)
		{
			// A joint has its visible surface in the skeletal objects it affects, so showing the
			// joint alone would not be enough.
			for (AVornic3DSkeletalObjectNode* Skeletal : Joint->GetAffectedSkeletalObjects())
			{
				if (IsValid(Skeletal))
				{
					Skeletal->SetViewerVisibility(true, true, true);
					Skeletal->SetVisibility(true, true);
				}
			}
		}
		if (IsValid(AvatarBody))
		{
			AvatarBody->SetViewerVisibility(true, true, true);
		}
		Clients_SetupAvatar();
	}
	HideAvatarHands();
}

void AVornicCommonCharacter::Clients_SetupAvatar_Implementation()
{
	HideDefaultAvatarPart(CharacterHead);
	HideDefaultAvatarPart(CharacterBody);
	if (IsValid(AvatarDocument))
	{
		// Shows the document first; the loop below then hides its primitives again on the machines
		// that should not see them. The other way round, the model would reappear.
		AvatarDocument->SetViewerVisibility(true, true, true);
		const AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
		// The hide-avatars setting is read from this machine's own controller, so it affects what
		// this user sees and nobody else.
		if (IsLocallyControlled() || (First && First->GetMultiplayerHideAvatar()))
		{
			// A user never sees their own model (nor anybody's when avatars are hidden).
			for (AVornicTransformNode* Node : AvatarDocument->GetDescendantNodes())
			{
				if (!IsValid(Node))
				{
					continue;
				}
				TArray<UPrimitiveComponent*> Primitives;
				Node->GetComponents<UPrimitiveComponent>(Primitives);
				for (UPrimitiveComponent* Primitive : Primitives)
				{
					Primitive->SetVisibility(false, true);
				}
			}
		}
	}
	HideAvatarHands();
}

void AVornicCommonCharacter::HideAvatarHands()
{
	if (!IsValid(AvatarDocument))
	{
		return;
	}
	for (AVornicTransformNode* Node : AvatarDocument->GetDescendantNodes())
	{
		// The whole name has to match, apart from letter case: "lefthand" is hidden,
		// "LeftHandThumb" is not matched by itself.
		if (!IsValid(Node)
			|| !(Node->GetNodeName().Equals(TEXT("LeftHand"), ESearchCase::IgnoreCase)
				|| Node->GetNodeName().Equals(TEXT("RightHand"), ESearchCase::IgnoreCase)))
		{
			continue;
		}
		if (Node->GetEntityType() == SkeletalJointEntityType)
		{
			// A joint drives its skin: collapsing it hides the hand without breaking the mesh.
			if (const TSharedPtr<FVornicTransform> Shared = Node->GetVornicTransform())
			{
				Shared->SetTransform(FTransform(FQuat::Identity, FVector::ZeroVector, FVector::ZeroVector), false, false, true);
				Node->SetVornicTransform(Shared);
			}
		}
		else
		{
			Node->SetVisibility(false, true);
		}
	}
}

void AVornicCommonCharacter::Server_CheckForDefaultAvatar_Implementation()
{
	// Not loaded yet, or failed somewhere: the timer stays on and asks again a second later.
	if (!IsLoadedEverywhere(AvatarDocument))
	{
		return;
	}
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(DefaultAvatarCheckTimer);
	}
	Clients_RemoveDefaultAvatar();
}

// Needs a loaded document only, whereas Server_SetupAvatar also wants a head. The default parts
// therefore go away even for a model that has no head node. Hiding them twice changes nothing.
void AVornicCommonCharacter::Clients_RemoveDefaultAvatar_Implementation()
{
	HideDefaultAvatarPart(CharacterHead);
	HideDefaultAvatarPart(CharacterBody);
}

void AVornicCommonCharacter::OnAvatarFinished()
{
	Server_OnAvatarFinished();
}

void AVornicCommonCharacter::Server_OnAvatarFinished_Implementation()
{
	const AVornicPlayerState* State = GetVornicPlayerState();
	if (!State)
	{
		return;
	}
	// Read afresh, because the copies taken at possession may date from before the model existed.
	AvatarDocument = State->GetAvatarDocument();
	AvatarHead = State->AvatarHead;
	AvatarBody = State->AvatarBody;
	if (AvatarDocument && AvatarHead)
	{
		Server_SetupAvatar();
	}
}

// Records just the parts it hides itself. A part that was hidden already, such as the default head
// once a user model is in, is left out of the list and so is not shown by ShowHiddenParts.
void AVornicCommonCharacter::HideParts(TArrayView<UPrimitiveComponent* const> Parts, TArray<TWeakObjectPtr<UPrimitiveComponent>>& InOutHidden)
{
	for (UPrimitiveComponent* Part : Parts)
	{
		if (Part && !Part->bHiddenInGame)
		{
			Part->SetHiddenInGame(true);
			InOutHidden.Add(Part);
		}
	}
}

void AVornicCommonCharacter::ShowHiddenParts(TArray<TWeakObjectPtr<UPrimitiveComponent>>& InOutHidden)
{
	for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : InOutHidden)
	{
		// A component may have been destroyed while hidden; its weak pointer then gives null and
		// it is passed over.
		if (UPrimitiveComponent* Part = Weak.Get())
		{
			Part->SetHiddenInGame(false);
		}
	}
	// With the list emptied, a second call to show has nothing left to do.
	InOutHidden.Reset();
}

void AVornicCommonCharacter::SetFirstPersonGeometryHidden(bool bHide)
{
	if (!bHide)
	{
		ShowHiddenParts(HiddenFirstPersonComponents);
		return;
	}
	HiddenFirstPersonComponents.Reset();
	TArray<AActor*> Actors = {this};
	// Adds the model's actors to the character itself, because GetComponents on the character
	// returns only its own components and not those of attached actors.
	GetAvatarActors(Actors);
	for (const AActor* Actor : Actors)
	{
		TArray<UPrimitiveComponent*> Primitives;
		Actor->GetComponents<UPrimitiveComponent>(Primitives);
		HideParts(Primitives, HiddenFirstPersonComponents);
	}
}

// Appends to the list and keeps what the caller put there. Several roots are needed because the
// set-up hangs the head on the camera and the body on the arm, where a walk from the document
// would not meet them.
void AVornicCommonCharacter::GetAvatarActors(TArray<AActor*>& OutActors) const
{
	for (AActor* Root : {static_cast<AActor*>(AvatarDocument), static_cast<AActor*>(AvatarHead), static_cast<AActor*>(AvatarBody),
			 static_cast<AActor*>(AvatarParent)})
	{
		// A root already reached as somebody's child is skipped, together with its own walk.
		if (!IsValid(Root) || OutActors.Contains(Root))
		{
			continue;
		}
		OutActors.Add(Root);
		// Walks the attached actors breadth first; the list grows while it is read.
		for (int32 i = OutActors.Num() - 1; i < OutActors.Num(); ++i)
		{
			TArray<AActor*> Attached;
			// With the character at index 0 and the document added at 1, the walk starts at 1; two
			// children land at 2 and 3 and are visited next. The Contains test keeps entries
			// unique and lets the walk end.
			OutActors[i]->GetAttachedActors(Attached, true, true);
			for (AActor* Child : Attached)
			{
				if (IsValid(Child) && !OutActors.Contains(Child))
				{
					OutActors.Add(Child);
				}
			}
		}
	}
}

// Name, colour and talking ------------------------------------------------------------------------

void AVornicCommonCharacter::OnRep_PlayerName()
{
	// The tag's widget is created with the first name that arrives while its class, text component
	// and world are there. Later names reuse it.
	if (!AvatarNameWidget && AvatarNameWidgetClass && PlayerNameText && GetWorld())
	{
		AvatarNameWidget = Cast<UVornicUserAvatarName>(UUserWidget::CreateWidgetInstance(GetWorld(), AvatarNameWidgetClass, NAME_None));
		PlayerNameText->SetWidget(AvatarNameWidget);
	}
	if (AvatarNameWidget)
	{
		AvatarNameWidget->SetName(PlayerName);
	}
}

void AVornicCommonCharacter::OnRep_PlayerColor()
{
	if (PlayerMaterialDynamic)
	{
		PlayerMaterialDynamic->SetVectorParameterValue(TEXT("Color"), FLinearColor(PlayerColor));
	}
}

void AVornicCommonCharacter::OnRep_IsTalking()
{
	if (AvatarNameWidget)
	{
		AvatarNameWidget->SetIsTalking(bIsTalking);
	}
}

void AVornicCommonCharacter::Server_SetIsTalking_Implementation(bool InbIsTalking)
{
	bIsTalking = InbIsTalking;
	OnRep_IsTalking();
}

void AVornicCommonCharacter::OnVoiceStatusUpdated(const FVornicVoiceParticipant& Participant)
{
	// Tried again with each status, since the voice identity may become known only after the
	// character has its player state.
	UpdateVoiceSpeakerBinding();
	if (Participant.bIsLocal)
	{
		Server_SetIsTalking(Participant.bIsSpeaking);
	}
}

// The two branches work together across machines. The user's own machine publishes its voice
// identity into the player state through the server; the others read it there and tie that voice
// to this character.
void AVornicCommonCharacter::UpdateVoiceSpeakerBinding()
{
	AVornicPlayerState* State = GetVornicPlayerState();
	if (!State)
	{
		return;
	}
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	if (IsLocallyControlled())
	{
		const FString Identity = Voice.LocalIdentity;
		// Waits until there is an identity and sends it only if it differs, ignoring case, from
		// the published one. Without the comparison every status update would cost a server call.
		if (!Identity.IsEmpty() && !Identity.Equals(State->VoiceIdentity, ESearchCase::IgnoreCase))
		{
			State->Server_SetVoiceIdentity(Identity);
		}
	}
	else if (!State->VoiceIdentity.IsEmpty())
	{
		// The remote user's voice plays from their character.
		Voice.SetSpeakerActor(State->VoiceIdentity, this);
	}
}

void AVornicCommonCharacter::OnRep_PlayerState()
{
	Super::OnRep_PlayerState();
	// On a client the player state can arrive after the character, and until then the binding
	// returns without doing anything.
	UpdateVoiceSpeakerBinding();
}

void AVornicCommonCharacter::PostNetInit()
{
	Super::PostNetInit();
	if (AVornicViewerGameState* ViewerState = GetViewerGameState())
	{
		// Runs on a receiving machine once the character's first replicated values are in, so the
		// render info held by the game state is applied with this character present.
		ViewerState->ApplyRenderInfo(ViewerState->SceneRenderInfo);
	}
}

void AVornicCommonCharacter::Clients_NotifyCharacterSpawned_Implementation(AVornicCommonCharacter* SpawnedChar)
{
	// The reference is null on a machine that does not have the character, and a character without
	// a controller here has nobody to tell; both cases end quietly.
	if (AVornicController* Controller = IsValid(SpawnedChar) ? SpawnedChar->GetSimController() : nullptr)
	{
		Controller->PawnPossessedEvent.Broadcast(SpawnedChar);
	}
}

// Blocker capsule ---------------------------------------------------------------------------------

void AVornicCommonCharacter::Clients_RemoveCollision_Implementation()
{
	RemoveCollisionHere();
}

void AVornicCommonCharacter::OnRep_CollisionRemoved()
{
	// The notify acts on true only; there is no way back to a blocking capsule.
	if (bCollisionRemoved)
	{
		RemoveCollisionHere();
	}
}

// Reached from both the call and the rep notify, in either order. A second run sets the same
// values again.
void AVornicCommonCharacter::RemoveCollisionHere()
{
	if (BodyBlockComponent)
	{
		BodyBlockComponent->SetCapsuleSize(0.0f, 0.0f);
		BodyBlockComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	}
	bBlockerRemovedHere = true;
}

// Attachment to a node ----------------------------------------------------------------------------

void AVornicCommonCharacter::OnRep_bUserAttached()
{
	OnUserAttached();
}

// Serves both directions. Attached, the default body hangs below the origin component; detached,
// the actor and camera are reset first and the body returns to the spring arm.
void AVornicCommonCharacter::OnUserAttached()
{
	if (!bUserAttached)
	{
		OnUserAttached_Common();
	}
	if (!IsValid(CharacterBody))
	{
		return;
	}
	// A missing mesh yields zero bounds, so its share of the offsets below is simply nothing.
	const FBoxSphereBounds HeadBounds = CharacterHead && CharacterHead->GetStaticMesh() ? CharacterHead->GetStaticMesh()->GetBounds() : FBoxSphereBounds(ForceInit);
	const FBoxSphereBounds BodyBounds = CharacterBody->GetStaticMesh() ? CharacterBody->GetStaticMesh()->GetBounds() : FBoxSphereBounds(ForceInit);
	const FAttachmentTransformRules Snap(EAttachmentRule::SnapToTarget, EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative, false);
	if (bUserAttached)
	{
		CharacterBody->AttachToComponent(OriginComponent, Snap);
		const FVector L = CharacterBody->GetRelativeLocation();
		// Snapping has just set the relative location to zero, so repeated calls do not push the
		// body ever lower. With a head half-height of 12 and a body half-height of 40 it drops by
		// 18 + 80 = 98.
		CharacterBody->SetRelativeLocation(FVector(L.X, L.Y, L.Z - (1.5 * HeadBounds.BoxExtent.Z + 2.0 * BodyBounds.BoxExtent.Z)));
	}
	else if (HeadSpringArmComponent)
	{
		CharacterBody->AttachToComponent(HeadSpringArmComponent, Snap);
		// Cancels the height of the head mesh's centre above its pivot: a centre at Z 10 puts the
		// body at Z -10.
		CharacterBody->SetRelativeLocation(FVector(0.0, 0.0, -HeadBounds.Origin.Z));
	}
}

void AVornicCommonCharacter::OnUserAttached_Common()
{
	SetActorRelativeTransform(FTransform::Identity);
	if (CameraComponent)
	{
		CameraComponent->SetRelativeTransform(FTransform::Identity);
		// Only a client has to report the reset; on a host the character already has authority and
		// the camera is changed in place.
		if (IsLocallyControlled() && !HasAuthority())
		{
			// Sent now, and counted as the last send so that the frame's own send does not repeat it.
			LastSentCameraTransform = CameraComponent->GetRelativeTransform();
			LastCameraSendTime = GetWorld() ? static_cast<float>(GetWorld()->GetTimeSeconds()) : LastCameraSendTime;
			Server_SendFPSCamTransform(LastSentCameraTransform);
		}
	}
}

void AVornicCommonCharacter::UpdateAttachedTransform()
{
	if (!bUserAttached || !CameraComponent)
	{
		return;
	}
	// With control rotation on, the camera would take its rotation from the controller and lose
	// the pitch set below.
	CameraComponent->SetUsePawnControlRotation(false);
	// Looking sideways turns the whole character, and the turn is added about its own up axis: a
	// yaw of 30 with an input of 10 becomes 40. Up and down goes to the camera alone.
	AttachRelativeTransform.SetRotation(AttachRelativeTransform.GetRotation() * FRotator(0.0, AttachedViewInputRotation.Yaw, 0.0).Quaternion());
	SetActorRelativeTransform(AttachRelativeTransform);
	FRotator Camera = CameraComponent->GetRelativeRotation();
	Camera.Pitch += AttachedViewInputRotation.Pitch;
	CameraComponent->SetRelativeRotation(Camera);
	// The input is used up here. Left in place, the same 10 degrees would be added again on the
	// next call.
	AttachedViewInputRotation = FRotator::ZeroRotator;
}

void AVornicCommonCharacter::OnSceneStarted()
{
	AVornicController* Controller = GetSimController();
	if (Controller && Controller->AttachedNode)
	{
		Controller->UserAttach(Controller->AttachedNode);
	}
}

// The owner's camera, origin and capsule on the other machines -----------------------------------

bool AVornicCommonCharacter::IsValidSentTransform(const FTransform& Transform)
{
	// The rotation must be of unit length as well: an all-zero quaternion is finite but describes
	// no rotation. A false result from the validate functions that use this makes the engine close
	// the sender's connection.
	return IsFiniteTransform(Transform) && Transform.GetRotation().IsNormalized();
}

bool AVornicCommonCharacter::Server_SendFPSCamTransform_Validate(FTransform NewTransform)
{
	return IsValidSentTransform(NewTransform);
}

void AVornicCommonCharacter::Server_SendFPSCamTransform_Implementation(FTransform NewTransform)
{
	// The stored value is the one returned by Held, not the one sent, so the server and the
	// clients it replicates to apply the same transform.
	ServerFPSCamTransform = VornicSentWithinWorld::Held(*this, NewTransform);
	ApplyFPSCamTransform(ServerFPSCamTransform);
}

void AVornicCommonCharacter::OnRep_ServerFPSCamTransform()
{
	ApplyFPSCamTransform(ServerFPSCamTransform);
}

void AVornicCommonCharacter::ApplyFPSCamTransform(const FTransform& Transform)
{
	if (CameraComponent)
	{
		CameraComponent->SetRelativeTransform(Transform);
	}
	// A rigged head nods with the view: its joint rolls by the camera's pitch.
	if (!IsRigged(AvatarHead))
	{
		return;
	}
	if (const TSharedPtr<FVornicTransform> Shared = AvatarHead->GetVornicTransform())
	{
		FTransform Joint = Shared->GetTransform();
		// Pitch goes into the roll slot: looking up by 20 gives the joint a roll of 20. This
		// replaces the joint's earlier rotation, while its translation and scale stay as they
		// were.
		Joint.SetRotation(FRotator(0.0, 0.0, Transform.Rotator().Pitch).Quaternion());
		Shared->SetTransform(Joint, false, false, true);
		AvatarHead->SetVornicTransform(Shared);
	}
}

bool AVornicCommonCharacter::Server_SendOriginComponentTransform_Validate(FTransform NewTransform)
{
	return IsValidSentTransform(NewTransform);
}

void AVornicCommonCharacter::Server_SendOriginComponentTransform_Implementation(FTransform NewTransform)
{
	ServerOriginComponentTransform = VornicSentWithinWorld::Held(*this, NewTransform);
	OnRep_ServerOriginComponentTransform();
}

void AVornicCommonCharacter::OnRep_ServerOriginComponentTransform()
{
	if (OriginComponent)
	{
		OriginComponent->SetRelativeTransform(ServerOriginComponentTransform);
	}
}

bool AVornicCommonCharacter::Server_SendCapsuleHalfHeight_Validate(float NewHeight)
{
	// Zero is accepted; negative, NaN and infinite heights are refused.
	return FMath::IsFinite(NewHeight) && NewHeight >= 0.0f;
}

void AVornicCommonCharacter::Server_SendCapsuleHalfHeight_Implementation(float NewHeight)
{
	ServerCapsuleHalfHeight = float(VornicSentWithinWorld::HeldLength(*this, NewHeight));
	OnRep_ServerCapsuleHalfHeight();
}

void AVornicCommonCharacter::OnRep_ServerCapsuleHalfHeight()
{
	if (UCapsuleComponent* Capsule = GetCapsuleComponent())
	{
		// The engine does not let the half-height fall below the radius, so with a radius of 34 a
		// value of 20 results in 34. The second argument refreshes overlaps for the new size.
		Capsule->SetCapsuleHalfHeight(ServerCapsuleHalfHeight, true);
	}
}

void AVornicCommonCharacter::Clients_SetInteractionLaserBeam_Implementation(bool bShow)
{
	// The flag is changed on clients only, and only if it differs.
	if (!HasAuthority() && bLaserBeamShown != bShow)
	{
		bLaserBeamShown = bShow;
	}
}
