// The click actions: message panel, web panel, sound and video, on one shared press-and-release base.
#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"

#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "Kismet/GameplayStatics.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicVideoMaterial.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicClickActions, Log, All);

// The shared base ---------------------------------------------------------------------------------------

UVornicActionClickComponent::UVornicActionClickComponent()
{
	HighlightMode = VornicClickHighlight::Idle;
	ActiveHighlightMode = VornicClickHighlight::Active;
}

// A press only changes the highlight and reports the event as handled by this action; the work
// itself waits for the release in PropagateEndInteraction.
FInteractionPropagationResponse UVornicActionClickComponent::PropagateBeginInteraction(FInteractionPropagationParamaters /*Params*/, TriggerChannel /*InChannel*/)
{
	ShowHighlight(ActiveHighlightMode);
	return HandledBy();
}

// Runs the subclass's Act on release, with the idle highlight put back either just before or just
// after it. With bIdleAfterAct false, a highlight that Act sets on the node survives; with it
// true, the idle one is written last and replaces it.
FInteractionPropagationResponse UVornicActionClickComponent::PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel /*InChannel*/)
{
	if (!bIdleAfterAct)
	{
		ShowHighlight(HighlightMode);
	}
	Act(Params);
	if (bIdleAfterAct)
	{
		ShowHighlight(HighlightMode);
	}
	return HandledBy();
}

// The overlap is reported as handled even when bOverlapHighlights is off, as it is for the sound
// action, so the caller sees a claimed event although no highlight changed.
FInteractionPropagationResponse UVornicActionClickComponent::PropagateBeginOverlap(FInteractionPropagationParamaters /*Params*/)
{
	if (bOverlapHighlights)
	{
		ShowHighlight(ActiveHighlightMode);
	}
	return HandledBy();
}

FInteractionPropagationResponse UVornicActionClickComponent::PropagateEndOverlap(FInteractionPropagationParamaters /*Params*/)
{
	if (bOverlapHighlights)
	{
		ShowHighlight(HighlightMode);
	}
	return HandledBy();
}

// Message panel -----------------------------------------------------------------------------------------

void UVornicActionMessageBoxComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionMessageBoxComponent* Box = Cast<const UVornicActionMessageBoxComponent>(Source); IsValid(Box))
	{
		Text = Box->Text;
		Title = Box->Title;
	}
}

// Gives null once the panel is gone or being destroyed, which makes Act and Clients_SpawnGUIActor
// spawn a new one instead of toggling a dying actor.
AVornicMessageBoxGUIActor* UVornicActionMessageBoxComponent::GetSpawnedMessageBox() const
{
	AVornicMessageBoxGUIActor* Box = SpawnedMessageBox.Get();
	return IsValid(Box) && !Box->IsActorBeingDestroyed() ? Box : nullptr;
}

// Creates and fills the panel but leaves showing it to the caller, since the two callers do that
// differently: Act through RepProperties.bShow and Clients_ShowMessageBox, Clients_SpawnGUIActor
// through ShowMessageBox. Returns null without a world or when spawning fails.
AVornicMessageBoxGUIActor* UVornicActionMessageBoxComponent::SpawnPanel()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Spawn;
	Spawn.Owner = Cast<AVornicController>(UGameplayStatics::GetPlayerController(GetOwner(), 0));
	AVornicMessageBoxGUIActor* Box = World->SpawnActor<AVornicMessageBoxGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Spawn);
	if (!Box)
	{
		return nullptr;
	}
	SpawnedMessageBox = Box;
	Box->SetMessageBoxOwner(GetOwnerNode());
	if (UVornicMessageBoxWidget* Widget = Box->GetMessageBoxWidget())
	{
		Widget->SetMessageBoxOwner(Box);
	}
	Box->RepProperties.Title = Title;
	Box->RepProperties.Text = Text;
	return Box;
}

void UVornicActionMessageBoxComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	// Each trigger toggles the panel on every machine; a gone panel is spawned anew.
	if (AVornicMessageBoxGUIActor* Box = GetSpawnedMessageBox())
	{
		const bool bShow = !Box->IsMessageBoxShown();
		Box->RepProperties.bShow = bShow;
		Box->Clients_ShowMessageBox(bShow);
		return;
	}
	if (AVornicMessageBoxGUIActor* Box = SpawnPanel())
	{
		Box->RepProperties.bShow = true;
		Box->Clients_ShowMessageBox(true);
	}
}

void UVornicActionMessageBoxComponent::Clients_SpawnGUIActor_Implementation(AVornicController* /*Sender*/)
{
	if (AVornicMessageBoxGUIActor* Box = GetSpawnedMessageBox())
	{
		Box->ToggleView();
		return;
	}
	if (AVornicMessageBoxGUIActor* Box = SpawnPanel())
	{
		Box->ShowMessageBox(true);
	}
}

// Web panel ---------------------------------------------------------------------------------------------

void UVornicActionURLComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UVornicActionURLComponent, WebBrowserGUIActor);
	DOREPLIFETIME(UVornicActionURLComponent, URL);
}

void UVornicActionURLComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionURLComponent* Url = Cast<const UVornicActionURLComponent>(Source); IsValid(Url))
	{
		URL = Url->URL;
	}
}

// Accepts only text whose scheme is http or https, in upper or lower case, followed by something
// other than a slash. Blanks at either end are ignored, but a control character inside refuses the
// whole address. Only the form is judged, not whether the host exists.
bool UVornicActionURLComponent::IsOpenableURL(const FString& InURL)
{
	FString Text = InURL.TrimStartAndEnd();
	for (const TCHAR Char : Text)
	{
		if (Char < 0x20 || Char == 0x7f)
		{
			return false;
		}
	}
	const int32 Colon = Text.Find(TEXT("://"));
	// Find gives -1 when the separator is missing and 0 when nothing stands before it; in both
	// cases there is no scheme to test.
	if (Colon <= 0)
	{
		return false;
	}
	const FString Scheme = Text.Left(Colon);
	// For http the separator sits at 4, so the text must be longer than 7 characters and the one
	// at index 7 must not be a slash. The length is tested first, which keeps that index in range.
	const bool bWeb = Scheme.Equals(TEXT("http"), ESearchCase::IgnoreCase) || Scheme.Equals(TEXT("https"), ESearchCase::IgnoreCase);
	// A host must follow the scheme.
	return bWeb && Text.Len() > Colon + 3 && Text[Colon + 3] != TEXT('/');
}

// Panel must not be null; both callers check it beforehand. URL has to be set before
// ShowWebBrowser, which loads it. Act passes false for bCloseButton and OnRep_ClientsWebBrowser
// passes true, so the button is asked for only where the panel arrives by replication.
void UVornicActionURLComponent::ShowPanel(AVornicWebBrowserGUIActor* Panel, bool bCloseButton) const
{
	if (bCloseButton)
	{
		Panel->ShowCloseButton(true);
	}
	Panel->UpdateAspectRatio(9.0f, 16.0f);
	Panel->SetWebBrowserOwner(GetOwnerNode());
	Panel->URL = URL;
	// Shows the widget and loads the address; without a widget yet, the scene start does both.
	Panel->ShowWebBrowser(true);
}

// The address is checked before anything else, so a refused one neither spawns a panel nor turns
// one that is already open. The action keeps one panel at a time: another is spawned only when the
// previous one is gone.
void UVornicActionURLComponent::Act(const FInteractionPropagationParamaters& Params)
{
	if (!IsOpenableURL(URL))
	{
		UE_LOG(LogVornicClickActions, Warning, TEXT("A web panel opens only http and https addresses; the action's address is refused"));
		return;
	}
	if (IsValid(WebBrowserGUIActor) && !WebBrowserGUIActor->IsActorBeingDestroyed())
	{
		// The open panel turns to face its user's view on every machine.
		WebBrowserGUIActor->UpdateWebBrowserWithView();
		return;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const AActor* CharacterActor = Params.GetCharacterActor();
	FActorSpawnParameters Spawn;
	Spawn.Owner = CharacterActor ? Cast<AVornicController>(CharacterActor->GetOwner()) : nullptr;
	AVornicWebBrowserGUIActor* Panel = World->SpawnActor<AVornicWebBrowserGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Spawn);
	if (!Panel)
	{
		return;
	}
	WebBrowserGUIActor = Panel;
	ShowPanel(Panel, false);
}

// Shows the panel that Act spawned on another machine. The replicated pointer can also be null or
// name an actor being destroyed, and then there is nothing to show. The address is checked again
// because this machine loads it itself.
void UVornicActionURLComponent::OnRep_ClientsWebBrowser()
{
	if (!IsValid(WebBrowserGUIActor) || WebBrowserGUIActor->IsActorBeingDestroyed())
	{
		return;
	}
	if (!IsOpenableURL(URL))
	{
		UE_LOG(LogVornicClickActions, Warning, TEXT("A web panel opens only http and https addresses; the action's address is refused"));
		return;
	}
	ShowPanel(WebBrowserGUIActor, true);
}

// Sound -------------------------------------------------------------------------------------------------

UVornicActionSoundComponent::UVornicActionSoundComponent()
{
	SoundComp = CreateDefaultSubobject<UVornicSoundComponent>(TEXT("SoundComponent"));
	bOverlapHighlights = false;
}

void UVornicActionSoundComponent::BeginPlay()
{
	Super::BeginPlay();
	// Subscribing here lets bStartActive take effect when the scene starts rather than when the
	// component does. AddUObject holds only a weak reference, so the binding does not keep this
	// component alive.
	if (AVornicViewerGameState* GameState = GetViewerGameState())
	{
		GameState->SceneStartDelegate.AddUObject(this, &UVornicActionSoundComponent::OnSceneStarted);
	}
}

void UVornicActionSoundComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	const UVornicActionSoundComponent* Sound = Cast<const UVornicActionSoundComponent>(Source);
	if (!IsValid(Sound))
	{
		return;
	}
	bLoop = Sound->bLoop;
	bStartActive = Sound->bStartActive;
	FileName = Sound->FileName;
	// The copy shares the wave already imported.
	if (IsValid(SoundComp) && IsValid(Sound->SoundComp))
	{
		SoundComp->SetSoundWave(Sound->SoundComp->GetSoundWave());
	}
}

void UVornicActionSoundComponent::SetFileName(const FString& InFileName)
{
	FileName = InFileName;
	if (IsValid(SoundComp))
	{
		SoundComp->SetFilePath(FileName);
	}
}

void UVornicActionSoundComponent::SetLoop(bool b)
{
	bLoop = b;
	if (IsValid(SoundComp) && SoundComp->IsLoaded())
	{
		SoundComp->SetLoop(b);
	}
}

// Plays on this machine and silently does nothing while no sound is loaded. OnSceneStarted, Act
// and Clients_PlaySound all end here.
void UVornicActionSoundComponent::PlayHere() const
{
	if (IsValid(SoundComp) && SoundComp->IsLoaded())
	{
		SoundComp->Play(0.f);
	}
}

void UVornicActionSoundComponent::OnSceneStarted()
{
	if (bStartActive)
	{
		PlayHere();
	}
}

void UVornicActionSoundComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	// In a network game the sound goes out through Clients_PlaySound, which leads back to PlayHere
	// wherever it runs. Without the return, a machine that also runs that call would start the
	// sound twice.
	if (GetOwner() && GetOwner()->GetNetMode() != NM_Standalone)
	{
		Clients_PlaySound();
		return;
	}
	PlayHere();
}

void UVornicActionSoundComponent::Clients_PlaySound_Implementation()
{
	PlayHere();
}

// Video -------------------------------------------------------------------------------------------------

UVornicActionVideoComponent::UVornicActionVideoComponent()
{
	ActiveHighlightMode = 7;
}

// Names the root action class explicitly to skip the click base, so a video overlap changes no
// highlight and returns an empty, unhandled response.
FInteractionPropagationResponse UVornicActionVideoComponent::PropagateBeginOverlap(FInteractionPropagationParamaters Params)
{
	return UVornicActionComponent::PropagateBeginOverlap(MoveTemp(Params));
}

FInteractionPropagationResponse UVornicActionVideoComponent::PropagateEndOverlap(FInteractionPropagationParamaters Params)
{
	return UVornicActionComponent::PropagateEndOverlap(MoveTemp(Params));
}

void UVornicActionVideoComponent::SetVideoMaterial(AVornicVideoMaterial* Material)
{
	VideoMaterial = Material;
}

AVornicVideoMaterial* UVornicActionVideoComponent::GetVideoMaterial() const
{
	return VideoMaterial.Get();
}

void UVornicActionVideoComponent::CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode)
{
	Super::CopyDataFrom(Source, NetMode);
	if (const UVornicActionVideoComponent* Video = Cast<const UVornicActionVideoComponent>(Source); IsValid(Video))
	{
		Type = Video->Type;
		VideoMaterialGUID = Video->VideoMaterialGUID;
		Time = Video->Time;
		VideoMaterial = Video->VideoMaterial;
	}
}

namespace
{
	bool ShowsVideo(const AVornicMaterial* Material)
	{
		const UVornicBasicMaterial* Basic = Material ? Material->BasicMaterial : nullptr;
		return Basic && Basic->MaterialType == EVornicMaterialType::eVornicVideo;
	}
}

// Type chooses the target. With eNone it is the owner's own surface and VideoMaterial; with
// another value the video is looked up by VideoMaterialGUID, so the action can steer a video that
// its node does not show.
void UVornicActionVideoComponent::Act(const FInteractionPropagationParamaters& /*Params*/)
{
	if (Type == EMediaActionType::eNone)
	{
		// The node's own video surface: switch it to the video and toggle it.
		AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(GetOwner());
		if (!Object)
		{
			return;
		}
		AVornicVideoMaterial* Surface = Cast<AVornicVideoMaterial>(Object->GetMaterial_Internal(0, false));
		if (IsValid(Surface) && !ShowsVideo(Surface))
		{
			Surface->Clients_SwitchToVideoMaterial();
		}
		if (AVornicVideoMaterial* Own = VideoMaterial.Get(); IsValid(Own))
		{
			Own->ToggleState();
			// The room's other machines switch the same video the same way.
			if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
			{
				// bWantsToPlay is read after the toggle, so the room is sent the state that
				// resulted and not the one before it.
				Room->NotifyVideoToggle(Own->GetEntityGuid(), Own->bWantsToPlay);
			}
		}
		return;
	}
	const AVornicViewerGameState* GameState = GetViewerGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// An unknown GUID, missing data or an entity that is not a video material all leave Video
	// null, and the action then ends without a message.
	const FVornicEntityRef* Ref = Data ? Data->GetEntityRef(VideoMaterialGUID) : nullptr;
	AVornicVideoMaterial* Video = Ref ? Cast<AVornicVideoMaterial>(Ref->GetUObject()) : nullptr;
	if (!IsValid(Video))
	{
		return;
	}
	if (!ShowsVideo(Video))
	{
		Video->Clients_SwitchToVideoMaterial();
	}
	switch (Type)
	{
	case EMediaActionType::ePlay:
		Video->Play();
		break;
	case EMediaActionType::ePause:
		Video->Stop();
		break;
	case EMediaActionType::eSeek:
		Video->Seek(double(Time));
		break;
	case EMediaActionType::ePlayDuration:
		Video->PlayDuration(double(Time));
		break;
	default:
		Video->ToggleState();
		break;
	}
}
