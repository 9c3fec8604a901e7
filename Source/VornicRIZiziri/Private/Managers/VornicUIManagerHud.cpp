// The UI manager's heads-up displays: the short screen messages, the room connection's notice and
// the frame counter, on the desktop or on small panels in front of the camera in VR.
#include "Managers/VornicUIManager.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"
#include "GUI/SceneUI/VornicSceneUIFpsCounterActor.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUINoticePill.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicScreenMessage.h"
#include "GUI/VornicScreenMessageContainer.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Misc/ShownText.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

namespace VornicUIManagerHudLimits
{
	// Screen messages come from scene scripts: each is cut to a length, and the oldest go past a count.
	const TLimitSetting<int32> ScreenMessageChars(TEXT("VornicSceneLogic"), TEXT("MaxScreenMessageChars"), UVornicUIManager::MaxScreenMessageChars, 1);
	// The count includes kept lines, which MakeRoomForScreenMessage passes over, so enough kept
	// lines can take the box past it.
	const TLimitSetting<int32> ScreenMessages(TEXT("VornicSceneLogic"), TEXT("MaxScreenMessages"), UVornicUIManager::MaxScreenMessages, 1, 4096);
}

namespace
{
	constexpr const TCHAR* ContainerClassPath = TEXT("/Game/VornicGUI/ScreenMessageContainer.ScreenMessageContainer_C");
	constexpr const TCHAR* MessageClassPath = TEXT("/Game/VornicGUI/ScreenMessage.ScreenMessage_C");

	// An actor whose destruction has begun can still pass IsValid, so the second test keeps a
	// panel that is going away from being used again.
	bool IsLiveActor(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}

	AVornicController* ViewerController(const UWorld* World)
	{
		AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		return IsLiveActor(Controller) ? Controller : nullptr;
	}

	UCameraComponent* PawnCamera(const AVornicController* Controller)
	{
		const AVornicCommonCharacter* Character = Controller ? Cast<AVornicCommonCharacter>(Controller->GetPawn()) : nullptr;
		return Character ? Character->CameraComponent : nullptr;
	}

	UVornicSceneUIRootBase* SceneUIRoot(const AVornicController* Controller)
	{
		const AVornicHUD* Hud = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
		return Hud && Hud->SceneUIController ? Hud->SceneUIController->Root : nullptr;
	}

	// A standalone headset counts as VR even before a controller exists; on other devices the
	// controller's own mode decides, and a null controller means no.
	bool IsInVR(const AVornicController* Controller)
	{
		return FVornicHardwareManager::Get()->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD || (Controller && Controller->IsVRMode());
	}

	// A panel actor alive in World, spawned when missing or left in another world.
	AVornicSceneUIFpsCounterActor* EnsurePanelActor(TWeakObjectPtr<AVornicSceneUIFpsCounterActor>& Actor, UWorld* World)
	{
		// The weak pointer can still reach an actor of the previous world, so the world is
		// compared as well; a panel left there would not show in the new one.
		AVornicSceneUIFpsCounterActor* Live = Actor.Get();
		if (IsLiveActor(Live) && Live->GetWorld() == World)
		{
			return Live;
		}
		FActorSpawnParameters Params;
		// The panel starts at the origin, where scene geometry may stand, and a collision there
		// must not stop the spawn; Present gets the camera afterwards.
		Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		Params.ObjectFlags |= RF_Transient;
		Live = World ? World->SpawnActor<AVornicSceneUIFpsCounterActor>(AVornicSceneUIFpsCounterActor::StaticClass(), FVector::ZeroVector,
						   FRotator::ZeroRotator, Params)
					 : nullptr;
		Actor = Live;
		return Live;
	}

	// The widget on the panel is not touched, so it can be presented again on a new actor. With
	// nothing spawned this just leaves the pointer empty.
	void DestroyPanelActor(TWeakObjectPtr<AVornicSceneUIFpsCounterActor>& Actor)
	{
		if (AVornicSceneUIFpsCounterActor* Live = Actor.Get(); IsLiveActor(Live))
		{
			Live->Destroy();
		}
		Actor.Reset();
	}

	// A class already set is kept when it derives from ClassType, so an assigned one wins over
	// Path; a missing or unrelated class is replaced by the one loaded from Path.
	template <typename ClassType>
	bool EnsureWidgetClass(TSubclassOf<UUserWidget>& Class, const TCHAR* Path)
	{
		if (!Class || !Class->IsChildOf(ClassType::StaticClass()))
		{
			Class = LoadClass<ClassType>(nullptr, Path);
		}
		return Class && Class->IsChildOf(ClassType::StaticClass());
	}
}

// Screen messages --------------------------------------------------------------------------------------

FGuid UVornicUIManager::ShowScreenMessage(const FString& Text, const FLinearColor& Color)
{
	return AddScreenMessage(Text, Color, ScreenMessageSeconds);
}

// Zero seconds is AddScreenMessage's sign for a line without a timer: it stays until
// RemoveScreenMessage gets the returned id, or its container is replaced.
FGuid UVornicUIManager::ShowKeptScreenMessage(const FString& Text, const FLinearColor& Color)
{
	return AddScreenMessage(Text, Color, 0.0f);
}

// Returns an invalid id when nothing was shown. Both classes are settled before the container is
// looked at, so a missing class leaves the lines on screen as they were.
FGuid UVornicUIManager::AddScreenMessage(const FString& Text, const FLinearColor& Color, float Seconds)
{
	if (!EnsureWidgetClass<UVornicScreenMessageContainer>(ScreenMessageContainerWidgetClass, ContainerClassPath) ||
		!EnsureWidgetClass<UVornicScreenMessage>(ScreenMessageWidgetClass, MessageClassPath))
	{
		return FGuid();
	}
	UWorld* World = GetManagerWorld();
	if (IsValid(VornicScreenMessageContainer) && !VornicScreenMessageContainer->HasAnyFlags(RF_BeginDestroyed))
	{
		// Changing level takes widgets out of the viewport, so a container that is off screen or
		// from another world is given up. Both records go with it, because their ids belong to
		// lines in the old box.
		if (!VornicScreenMessageContainer->IsInViewport() || VornicScreenMessageContainer->GetWorld() != World)
		{
			VornicScreenMessageContainer->RemoveFromParent();
			VornicScreenMessageContainer = nullptr;
			ScreenMessages.Empty();
			KeptScreenMessages.Empty();
		}
	}
	else
	{
		VornicScreenMessageContainer = nullptr;
		ScreenMessages.Empty();
		KeptScreenMessages.Empty();
	}
	if (!VornicScreenMessageContainer)
	{
		VornicScreenMessageContainer = World ? CreateWidget<UVornicScreenMessageContainer>(World, ScreenMessageContainerWidgetClass) : nullptr;
		if (!VornicScreenMessageContainer || !VornicScreenMessageContainer->VerticalBox)
		{
			VornicScreenMessageContainer = nullptr;
			return FGuid();
		}
		VornicScreenMessageContainer->AddToViewport(ScreenMessageZOrder);
	}
	UVornicScreenMessage* Message = CreateWidget<UVornicScreenMessage>(GetGameInstance(), ScreenMessageWidgetClass);
	if (!Message)
	{
		return FGuid();
	}
	// Called once the new line exists, so a failed CreateWidget costs no older line, and before it
	// is added, so the limit allows for it.
	MakeRoomForScreenMessage();
	const FGuid Guid = FGuid::NewGuid();
	Message->SetText(FShownText::Capped(Text, VornicUIManagerHudLimits::ScreenMessageChars.Get()));
	Message->SetColor(Color);
	VornicScreenMessageContainer->VerticalBox->AddChild(Message);
	ScreenMessages.Add(Guid, Message);
	if (Seconds <= 0.0f)
	{
		// Recorded before the two calls below, since both read KeptScreenMessages: one to build
		// the headset text, the other to decide whether the ticker runs.
		KeptScreenMessages.Add(Guid);
		ApplyKeptScreenMessagesInHeadset();
		UpdateHeadsetTicker();
		return Guid;
	}
	// Each line stays its full time: the timer is not kept, so a later message does not shorten it.
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	FTimerHandle Unkept;
	World->GetTimerManager().SetTimer(
		Unkept,
		[WeakThis, Guid] {
			if (UVornicUIManager* Manager = WeakThis.Get())
			{
				Manager->RemoveScreenMessage(Guid);
			}
		},
		Seconds, false);
	return Guid;
}

void UVornicUIManager::MakeRoomForScreenMessage()
{
	// Needs a container with its box. With a limit of 3 and the lines A (kept), B and C, A is
	// passed over, B is removed, the count falls to 2, and the new line makes it 3 again.
	const int32 MaxKept = VornicUIManagerHudLimits::ScreenMessages.Get();
	if (ScreenMessages.Num() < MaxKept)
	{
		return;
	}
	UVerticalBox* Box = VornicScreenMessageContainer->VerticalBox;
	for (auto It = ScreenMessages.CreateIterator(); It; ++It)
	{
		// RemoveScreenMessage takes a line out of the box but leaves its entry in ScreenMessages,
		// so such entries are cleared here before the count decides whether visible lines must go.
		if (!IsValid(It->Value) || It->Value->GetParent() != Box)
		{
			KeptScreenMessages.Remove(It->Key);
			It.RemoveCurrent();
		}
	}
	// Newest at the bottom: the first line is the oldest; a kept line stays.
	int32 Index = 0;
	while (ScreenMessages.Num() >= MaxKept && Index < Box->GetChildrenCount())
	{
		const UWidget* Oldest = Box->GetChildAt(Index);
		const FGuid* Found = nullptr;
		for (const TPair<FGuid, UVornicScreenMessage*>& Entry : ScreenMessages)
		{
			if (Entry.Value == Oldest)
			{
				Found = &Entry.Key;
				break;
			}
		}
		if (Found && KeptScreenMessages.Contains(*Found))
		{
			++Index;
			continue;
		}
		// Index stays put because the next line moves up into this place. A child without an entry
		// is removed too, though that does not lower the count.
		Box->RemoveChildAt(Index);
		if (Found)
		{
			// Found points at the key inside the map, so Remove gets a copy; otherwise it would be
			// erasing the very value it compares with.
			ScreenMessages.Remove(FGuid(*Found));
		}
	}
}

void UVornicUIManager::RemoveScreenMessage(const FGuid& Guid)
{
	if (!IsValid(VornicScreenMessageContainer) || !VornicScreenMessageContainer->VerticalBox)
	{
		return;
	}
	// Taken out first, so the headset text built below no longer has the line.
	const bool bWasKept = KeptScreenMessages.Remove(Guid) > 0;
	UVornicScreenMessage* const* Found = ScreenMessages.Find(Guid);
	if (Found && IsValid(*Found))
	{
		VornicScreenMessageContainer->VerticalBox->RemoveChild(*Found);
	}
	if (bWasKept)
	{
		ApplyKeptScreenMessagesInHeadset();
		UpdateHeadsetTicker();
	}
}

FString UVornicUIManager::DescribeKeptScreenMessages() const
{
	// Walking the box gives the order on screen: with A, K1, B and K2 in it, and K1 and K2 kept,
	// the result is K1 and K2 on two lines.
	TArray<FString> Lines;
	const UVerticalBox* Box = IsValid(VornicScreenMessageContainer) ? VornicScreenMessageContainer->VerticalBox : nullptr;
	if (!Box || KeptScreenMessages.IsEmpty())
	{
		return FString();
	}
	// The box holds the lines oldest first.
	for (int32 Index = 0; Index < Box->GetChildrenCount(); ++Index)
	{
		const UWidget* Child = Box->GetChildAt(Index);
		for (const FGuid& Kept : KeptScreenMessages)
		{
			UVornicScreenMessage* const* Line = ScreenMessages.Find(Kept);
			if (Line && *Line == Child && (*Line)->MessageText)
			{
				Lines.Add((*Line)->MessageText->GetText().ToString());
			}
		}
	}
	return FString::Join(Lines, TEXT("\n"));
}

void UVornicUIManager::ApplyKeptScreenMessagesInHeadset()
{
	// The notice takes a top corner; the kept lines a lower one, away from the frame counter.
	const EVornicFpsCorner Corner = FpsPosition == static_cast<int32>(EVornicFpsCorner::BottomLeft) ? EVornicFpsCorner::BottomRight : EVornicFpsCorner::BottomLeft;
	// An empty description makes PresentHeadsetPill take the panel down, so this call also serves
	// when the last kept line goes. With the counter at bottom left the lines move to bottom
	// right.
	PresentHeadsetPill(KeptLinesVR, KeptLinesActor, DescribeKeptScreenMessages(), Corner);
}

// Serves the notice and the kept lines alike: each passes its own pill and actor, filled in here
// by reference. Outside VR or with empty text the actor is destroyed, while the pill is kept for
// the next time.
void UVornicUIManager::PresentHeadsetPill(UVornicSceneUINoticePill*& Pill, TWeakObjectPtr<AVornicSceneUIFpsCounterActor>& Actor, const FString& Text, EVornicFpsCorner Corner)
{
	UWorld* World = GetManagerWorld();
	AVornicController* Controller = ViewerController(World);
	if (!Text.IsEmpty() && Controller && IsInVR(Controller))
	{
		if (!Pill)
		{
			Pill = CreateWidget<UVornicSceneUINoticePill>(GetGameInstance(), UVornicSceneUINoticePill::StaticClass());
		}
		AVornicSceneUIFpsCounterActor* Live = EnsurePanelActor(Actor, World);
		if (Pill && Live)
		{
			Pill->SetText(Text);
			// Presented again on each call, so a new pawn's camera or a changed corner is picked
			// up at the next half-second tick.
			Live->Present(Pill, PawnCamera(Controller), Corner);
		}
		return;
	}
	DestroyPanelActor(Actor);
}

// Connection notice -------------------------------------------------------------------------------------

void UVornicUIManager::SetConnectionNotice(const FString& Text)
{
	// A text that differs only in letter case counts as the same and is not applied.
	if (Text.Equals(ConnectionNotice, ESearchCase::IgnoreCase))
	{
		return;
	}
	ConnectionNotice = Text;
	ApplyConnectionNotice();
	UpdateHeadsetTicker();
}

// One ticker serves the notice and the kept lines, and a valid handle stands for a running one, so
// a second call starts no second ticker. It lets the panels follow a switch into or out of VR that
// comes with no new message.
void UVornicUIManager::UpdateHeadsetTicker()
{
	const bool bNeeded = !ConnectionNotice.IsEmpty() || !KeptScreenMessages.IsEmpty();
	if (bNeeded && !NoticeTickerHandle.IsValid())
	{
		TWeakObjectPtr<UVornicUIManager> WeakThis(this);
		NoticeTickerHandle = FTSTicker::GetCoreTicker().AddTicker(
			[WeakThis](float DeltaTime) {
				UVornicUIManager* Manager = WeakThis.Get();
				return Manager ? Manager->TickConnectionNotice(DeltaTime) : false;
			},
			0.5f);
	}
	else if (!bNeeded && NoticeTickerHandle.IsValid())
	{
		FTSTicker::RemoveTicker(NoticeTickerHandle);
		NoticeTickerHandle = {};
	}
}

bool UVornicUIManager::TickConnectionNotice(float /*DeltaTime*/)
{
	ApplyConnectionNotice();
	ApplyKeptScreenMessagesInHeadset();
	// The kept lines also go with a screen message container made anew.
	if (ConnectionNotice.IsEmpty() && KeptScreenMessages.IsEmpty())
	{
		// Returning false ends the ticker from inside its own callback, so the handle is simply
		// cleared; left set, it would stop UpdateHeadsetTicker from starting a new one.
		NoticeTickerHandle = {};
		return false;
	}
	return true;
}

void UVornicUIManager::ApplyConnectionNotice()
{
	UWorld* World = GetManagerWorld();
	AVornicController* Controller = ViewerController(World);
	if (UVornicSceneUIRootBase* Root = SceneUIRoot(Controller))
	{
		// Set again on each tick, so a root built after the notice changed still gets it.
		Root->SetConnectionNotice(ConnectionNotice);
	}
	// The pill keeps off the frame counter's corner.
	const EVornicFpsCorner Corner = FpsPosition == static_cast<int32>(EVornicFpsCorner::TopLeft) ? EVornicFpsCorner::TopRight : EVornicFpsCorner::TopLeft;
	PresentHeadsetPill(NoticeVR, NoticeActor, ConnectionNotice, Corner);
}

// Frame counter -----------------------------------------------------------------------------------------

void UVornicUIManager::ReadFpsSettings()
{
	bShowFPS = FVornicDatabaseManager::Get()->GetShowFPS();
	int32 Position = 0;
	if (GConfig)
	{
		GConfig->GetInt(TEXT("VornicNewPortal"), TEXT("FpsPosition"), Position, GGameUserSettingsIni);
	}
	// The value is later cast to EVornicFpsCorner, so a configured 7 becomes 3 and -2 becomes 0. A
	// missing setting leaves the 0 from above.
	FpsPosition = FMath::Clamp(Position, 0, 3);
}

void UVornicUIManager::RefreshFpsCounter()
{
	// Clearing the flag makes the tick read the settings again; until the database is ready the
	// previous values stay in use.
	bFpsSettingsLoaded = false;
	TickFpsCounter(0.f);
}

bool UVornicUIManager::ShouldShowFpsCounter() const
{
	if (bIsDedicatedServer)
	{
		return false;
	}
	const UWorld* World = GetManagerWorld();
	if (!World || !World->GetGameViewport())
	{
		return false;
	}
	const AVornicViewerGameState* State = World->GetGameState<AVornicViewerGameState>();
	if (!bShowFPS && !(State && State->bEnableStatFPS))
	{
		return false;
	}
	const AVornicController* Controller = ViewerController(World);
	return Controller && Controller->GetViewerMode() != ENavigationMode::eNone;
}

FString UVornicUIManager::DescribeMemory() const
{
	const TPair<int64, int64> Bytes = MemoryReadout.Poll();
	// A negative count stands for an unknown reading. When one of the two is known, the other
	// prints as a dash.
	if (Bytes.Key < 0 && Bytes.Value < 0)
	{
		return FString();
	}
	auto Gibibytes = [](int64 Count) {
		// The unit is 1LL << 30 bytes, so 1,610,612,736 bytes print as 1.5.
		return Count < 0 ? FString(TEXT("-")) : FString::Printf(TEXT("%.1f"), static_cast<double>(Count) / static_cast<double>(1LL << 30));
	};
	return FString::Printf(TEXT("RAM %s GB\nGPU %s GB"), *Gibibytes(Bytes.Key), *Gibibytes(Bytes.Value));
}

bool UVornicUIManager::TickFpsCounter(float DeltaTime)
{
	if (!bFpsSettingsLoaded && FVornicDatabaseManager::Get()->IsDBInitialized())
	{
		// The flag is set before the method calls itself, so the recursion goes one level deep.
		bFpsSettingsLoaded = true;
		ReadFpsSettings();
		return TickFpsCounter(DeltaTime);
	}
	if (!ShouldShowFpsCounter())
	{
		if (FpsCounter && FpsCounter->IsInViewport())
		{
			FpsCounter->RemoveFromParent();
		}
		DestroyPanelActor(FpsCounterActor);
		// Zero means no earlier sample. Without this reset the first rate after the counter
		// returns would average over the whole time it was hidden.
		LastFpsSampleTime = 0.0;
		return true;
	}
	const double Now = FPlatformTime::Seconds();
	const uint64 Frame = GFrameCounter.load();
	int32 Fps = -1;
	if (LastFpsSampleTime > 0.0 && LastFpsSampleTime < Now)
	{
		// 45 frames over 0.5 seconds give 90. On a first sample Fps stays -1 and the widget is not
		// given a rate.
		Fps = FMath::RoundToInt(static_cast<double>(Frame - LastFpsFrameNumber) / (Now - LastFpsSampleTime));
	}
	LastFpsSampleTime = Now;
	LastFpsFrameNumber = Frame;

	const EVornicFpsCorner Corner = static_cast<EVornicFpsCorner>(FpsPosition);
	UVornicNewPortalController* Portal = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicNewPortalController>() : nullptr;
	if (Portal)
	{
		Portal->EnsureUIPrefsLoaded();
	}
	const float FontScale = Portal ? FVornicNewPortalStyle::GetUserFontScale() : 1.0f;
	UWorld* World = GetManagerWorld();
	AVornicController* Controller = ViewerController(World);
	if (Controller && IsInVR(Controller))
	{
		if (FpsCounter && FpsCounter->IsInViewport())
		{
			FpsCounter->RemoveFromParent();
		}
		// The widget belongs to one font scale, so a change replaces it; the actor goes too, since
		// it was presented with the old widget.
		if (FpsCounterVR && FMath::Abs(FpsCounterVRFontScale - FontScale) > 1e-8f)
		{
			DestroyPanelActor(FpsCounterActor);
			FpsCounterVR = nullptr;
		}
		if (!FpsCounterVR)
		{
			FpsCounterVR = CreateWidget<UVornicSceneUIFpsCounter>(GetGameInstance(), UVornicSceneUIFpsCounter::StaticClass());
			FpsCounterVRFontScale = FontScale;
		}
		AVornicSceneUIFpsCounterActor* Actor = EnsurePanelActor(FpsCounterActor, World);
		if (FpsCounterVR && Actor)
		{
			if (Fps >= 0)
			{
				FpsCounterVR->SetFps(Fps);
			}
			FpsCounterVR->SetDetail(DescribeMemory());
			Actor->Present(FpsCounterVR, PawnCamera(Controller), Corner);
		}
		return true;
	}
	// From here on the counter is on the desktop, so a panel left from VR is removed; the VR
	// branch does the same with the desktop widget.
	DestroyPanelActor(FpsCounterActor);
	if (FpsCounter && FMath::Abs(FpsCounterFontScale - FontScale) > 1e-8f)
	{
		FpsCounter->RemoveFromParent();
		FpsCounter = nullptr;
	}
	if (!FpsCounter)
	{
		FpsCounter = CreateWidget<UVornicSceneUIFpsCounter>(GetGameInstance(), UVornicSceneUIFpsCounter::StaticClass());
		if (!FpsCounter)
		{
			return true;
		}
		FpsCounterFontScale = FontScale;
		FpsCounter->bViewportScaled = true;
	}
	FpsCounter->SetCorner(Corner);
	TArray<UWidget*> Avoid;
	if (UVornicSceneUIRootBase* Root = SceneUIRoot(Controller); Root && Root->IsInViewport())
	{
		Root->GetHudChrome(Avoid);
	}
	FpsCounter->SetAvoidWidgets(Avoid);
	if (!FpsCounter->IsInViewport())
	{
		FpsCounter->AddToViewport(FpsCounterZOrder);
	}
	if (Fps >= 0)
	{
		FpsCounter->SetFps(Fps);
	}
	FpsCounter->SetDetail(DescribeMemory());
	return true;
}
