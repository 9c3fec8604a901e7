#include "Materials/VornicVideoMaterial.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicHardwareManager.h"
#include "MediaPlayer.h"
#include "MediaSource.h"
#include "MediaTexture.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/Paths.h"
#include "Net/UnrealNetwork.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicVideoMaterial, Log, All);

namespace
{
	bool IsHttp(const FString& Name)
	{
		return Name.StartsWith(TEXT("http"), ESearchCase::IgnoreCase);
	}
	// Stream addresses must be http(s) URLs.
	bool IsWebAddress(const FString& Name)
	{
		return Name.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Name.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	}
	// At most this many re-opens of a stream address a mobile player refused.
	constexpr int32 MaxStreamRetries = 3;
}

AVornicVideoMaterial::AVornicVideoMaterial()
{
	ErrorMat = Cast<UMaterialInterface>(LoadObject<UObject>(nullptr, TEXT("/Game/Material/VideoErrorMaterial_Inst.VideoErrorMaterial_Inst"), nullptr, LOAD_NoWarn));
}

void AVornicVideoMaterial::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(AVornicVideoMaterial, VideoMaterialReplicatedProperties, COND_InitialOnly);
}

void AVornicVideoMaterial::BeginPlay()
{
	Super::BeginPlay();
	if (AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SceneStartDelegate.AddUObject(this, &AVornicVideoMaterial::OnSceneStarted);
	}
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(ReconcileTimer, this, &AVornicVideoMaterial::ReconcilePlayback, 0.25f, true);
	}
}

void AVornicVideoMaterial::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (MediaTexture)
	{
		MediaTexture->SetMediaPlayer(nullptr);
	}
}

// Set-up ------------------------------------------------------------------------------------------

namespace
{
	AVornicMaterial* ResolveMaterial(const AVornicMaterial* Context, const FVornicGUID& Guid)
	{
		UVornicData* Data = Context->GetSceneData();
		UVornicPackage* Package = Data && Guid.IsValid() ? Data->GetPackage(Guid.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Guid) : nullptr;
		AVornicMaterial* Found = Ref ? Cast<AVornicMaterial>(Ref->GetUObject()) : nullptr;
		return IsValid(Found) ? Found : nullptr;
	}
}

void AVornicVideoMaterial::Initialize()
{
	bIsFileLoaded = false;
	MediaPlayer = NewObject<UMediaPlayer>(this);
	MediaPlayer->PlayOnOpen = false;
	MediaTexture = NewObject<UMediaTexture>(this);
	MediaTexture->SetMediaPlayer(MediaPlayer);
	StreamMedia = NewObject<UStreamMediaSource>(this);
	if (IsValid(BasicVideoMaterial))
	{
		BasicVideoMaterial->SetTextureParameterValue(TEXT("Input"), MediaTexture);
		BasicVideoMaterial->SetScalarParameterValue(TEXT("BottomCrop"), 0.0f);
	}
	MediaPlayer->SetLooping(VideoMaterialReplicatedProperties.bLoop);
	MediaPlayer->OnMediaOpenFailed.AddDynamic(this, &AVornicVideoMaterial::OnFail);
	MediaPlayer->OnMediaOpened.AddDynamic(this, &AVornicVideoMaterial::OnMediaOpened);
	MediaPlayer->OnPlaybackResumed.AddDynamic(this, &AVornicVideoMaterial::OnPlaybackResumed);
	MediaPlayer->OnEndReached.AddDynamic(this, &AVornicVideoMaterial::OnEndReached);
	MediaPlayer->OnPlaybackSuspended.AddDynamic(this, &AVornicVideoMaterial::ExecuteCommandQueNextFrame);
	MediaPlayer->OnSeekCompleted.AddDynamic(this, &AVornicVideoMaterial::ExecuteCommandQueNextFrame);
	if (AVornicMaterial* Replaced = ResolveMaterial(this, VideoMaterialReplicatedProperties.OriginalMaterialGUID))
	{
		SetBasicMaterial(Replaced->BasicMaterial, true);
	}
}

void AVornicVideoMaterial::Clients_Initialize_Implementation()
{
	Initialize();
}

void AVornicVideoMaterial::SetFilename(const FString& InFilename)
{
	FVideoMaterialReplicatedProperties& Props = VideoMaterialReplicatedProperties;
	if (!InFilename.Equals(Props.Filename, ESearchCase::IgnoreCase))
	{
		Props.bIsStream = IsHttp(InFilename);
		Props.Filename = InFilename;
	}
}

void AVornicVideoMaterial::SetSoundAttenuationSettings(const FSoundAttenuationSettings* Settings)
{
	SoundAttenuation.Reset();
	if (Settings)
	{
		// The engine's defaults, spatialised, with only the given occlusion and falloff distance.
		FSoundAttenuationSettings& Applied = SoundAttenuation.Emplace();
		Applied.bSpatialize = true;
		Applied.bEnableOcclusion = Settings->bEnableOcclusion;
		Applied.FalloffDistance = Settings->FalloffDistance;
	}
}

void AVornicVideoMaterial::SetBasicVideoMaterial(UVornicBasicMaterial* Material)
{
	BasicVideoMaterial = Material;
	if (IsValid(Material) && MediaTexture)
	{
		Material->SetTextureParameterValue(TEXT("Input"), MediaTexture);
	}
	for (const TWeakObjectPtr<AVornic3DObjectNode>& Weak : UsingObjects)
	{
		if (AVornic3DObjectNode* Node = Weak.Get())
		{
			Node->SetBasicMaterial(0, Material);
		}
	}
	UpdateAttachedMaterials(true);
}

void AVornicVideoMaterial::OnSceneStarted()
{
	if (!VideoMaterialReplicatedProperties.bPlayOnStart || !MediaPlayer)
	{
		return;
	}
	if (MediaPlayer->IsReady())
	{
		GetWorldTimerManager().SetTimerForNextTick([WeakThis = TWeakObjectPtr<AVornicVideoMaterial>(this)] {
			if (AVornicVideoMaterial* Video = WeakThis.Get())
			{
				Video->Play_Internal();
			}
		});
		return;
	}
	MediaPlayer->OnMediaOpened.AddUniqueDynamic(this, &AVornicVideoMaterial::OnOpenPlayOnStart);
}

void AVornicVideoMaterial::OnOpenPlayOnStart(FString /*OpenedUrl*/)
{
	if (MediaPlayer)
	{
		MediaPlayer->OnMediaOpened.RemoveDynamic(this, &AVornicVideoMaterial::OnOpenPlayOnStart);
	}
	GetWorldTimerManager().SetTimerForNextTick([WeakThis = TWeakObjectPtr<AVornicVideoMaterial>(this)] {
		if (AVornicVideoMaterial* Video = WeakThis.Get())
		{
			Video->Play_Internal();
		}
	});
}

// Playback events -----------------------------------------------------------------------------------

void AVornicVideoMaterial::ForwardCue(int32 Code, double Seconds) const
{
	UVornicCollabSceneSession::ForwardCue(this, TEXT("video"), UVornicRoomClock::Key(MaterialGUID), Code, Seconds);
}

void AVornicVideoMaterial::QueueLoadIfNeeded()
{
	// One pending open is enough: a second one would open the media again once it is open.
	if (!bIsFileLoaded && !CommandQueue.ContainsByPredicate([](const FVornicVideoCommand& C) { return C.Command == EVornicVideoCommand::LoadFile; }))
	{
		Queue(EVornicVideoCommand::LoadFile);
	}
}

void AVornicVideoMaterial::Play_Implementation()
{
	ForwardCue(2, 0.0);
	QueueLoadIfNeeded();
	Play_Internal();
}

void AVornicVideoMaterial::Stop_Implementation()
{
	ForwardCue(3, 0.0);
	QueueLoadIfNeeded();
	bWantsToPlay = false;
	Queue(EVornicVideoCommand::Pause);
	ExecuteCommandQue();
}

void AVornicVideoMaterial::ToggleState_Implementation()
{
	ForwardCue(1, 0.0);
	QueueLoadIfNeeded();
	if (!MediaPlayer)
	{
		return;
	}
	if (bWantsToPlay)
	{
		bWantsToPlay = false;
		QueueLoadIfNeeded();
		Queue(EVornicVideoCommand::Pause);
		ExecuteCommandQue();
		return;
	}
	Play_Internal();
}

void AVornicVideoMaterial::Seek_Implementation(double InTime)
{
	ForwardCue(4, InTime);
	QueueLoadIfNeeded();
	Seek_Internal(InTime);
}

void AVornicVideoMaterial::PlayDuration_Implementation(double InDuration)
{
	ForwardCue(5, InDuration);
	QueueLoadIfNeeded();
	PlayDuration_Internal(InDuration);
}

void AVornicVideoMaterial::Clients_SwitchToVideoMaterial_Implementation()
{
	QueueLoadIfNeeded();
}

void AVornicVideoMaterial::Play_Internal()
{
	bWantsToPlay = true;
	QueueLoadIfNeeded();
	CommandQueue.RemoveAll([](const FVornicVideoCommand& C) { return C.Command == EVornicVideoCommand::Pause || C.Command == EVornicVideoCommand::Wait; });
	if (bEndReached)
	{
		// A finished video starts over.
		++PendingSeekCount;
		PendingSeekTime = 0.0;
		Queue(EVornicVideoCommand::Seek, 0.0);
	}
	Queue(EVornicVideoCommand::Play);
	ExecuteCommandQue();
}

void AVornicVideoMaterial::Seek_Internal(double Time)
{
	QueueLoadIfNeeded();
	Queue(EVornicVideoCommand::Play);
	++PendingSeekCount;
	PendingSeekTime = Time;
	Queue(EVornicVideoCommand::Seek, Time);
	Queue(EVornicVideoCommand::Wait, 0.1);
	bWantsToPlay = false;
	Queue(EVornicVideoCommand::Pause);
	ExecuteCommandQue();
}

void AVornicVideoMaterial::PlayDuration_Internal(double Duration)
{
	QueueLoadIfNeeded();
	Queue(EVornicVideoCommand::Pause);
	Queue(EVornicVideoCommand::Play);
	Queue(EVornicVideoCommand::Wait, Duration);
	Queue(EVornicVideoCommand::Pause);
	ExecuteCommandQue();
}

// The queue -------------------------------------------------------------------------------------------

bool AVornicVideoMaterial::IsWaiting() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(DurationTimer) && !World->GetTimerManager().IsTimerPaused(DurationTimer);
}

void AVornicVideoMaterial::ExecuteCommandQue()
{
	if (GetWorld() && GetWorld()->GetNetMode() == NM_DedicatedServer)
	{
		CommandQueue.Reset();
		PendingSeekCount = 0;
		return;
	}
	while (!CommandQueue.IsEmpty())
	{
		const FVornicVideoCommand Command = CommandQueue[0];
		CommandQueue.RemoveAt(0);
		switch (Command.Command)
		{
		case EVornicVideoCommand::LoadFile:
			ExecuteLoadFile();
			return;
		case EVornicVideoCommand::Play:
			if (MediaTexture)
			{
				MediaTexture->UpdateResource();
			}
			ExecutePlay();
			return;
		case EVornicVideoCommand::Seek:
			PendingSeekCount = FMath::Max(PendingSeekCount, 1) - 1;
			if (MediaPlayer)
			{
				MediaPlayer->Seek(FTimespan(int64(FMath::RoundToDouble(Command.Value * double(ETimespan::TicksPerSecond)))));
			}
			return;
		case EVornicVideoCommand::Pause:
			if (!MediaPlayer)
			{
				return;
			}
			if (MediaPlayer->IsPlaying())
			{
				MediaPlayer->Pause();
				return;
			}
			if (MediaPlayer->IsReady())
			{
				continue;
			}
			QueueLoadIfNeeded();
			return;
		case EVornicVideoCommand::Wait:
			// The timer manager refuses a rate of 0 or less: such a wait ends on the next tick.
			if (!(float(Command.Value) > 0.0f))
			{
				ExecuteCommandQueNextFrame();
			}
			else if (UWorld* World = GetWorld())
			{
				World->GetTimerManager().SetTimer(DurationTimer, this, &AVornicVideoMaterial::ExecuteCommandQue, float(Command.Value), false);
			}
			return;
		default:
			return;
		}
	}
}

void AVornicVideoMaterial::ExecuteCommandQueNextFrame()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimerForNextTick(this, &AVornicVideoMaterial::ExecuteCommandQue);
	}
}

void AVornicVideoMaterial::ExecutePlay()
{
	if (!MediaPlayer)
	{
		return;
	}
	if (MediaPlayer->IsPlaying())
	{
		ExecuteCommandQueNextFrame();
		return;
	}
	if (MediaPlayer->IsReady())
	{
		if (MediaPlayer->Play() && bEndReached)
		{
			ExecuteCommandQueNextFrame();
		}
		return;
	}
	QueueLoadIfNeeded();
}

void AVornicVideoMaterial::ExecuteLoadFile()
{
	if (!MediaPlayer)
	{
		return;
	}
	bIsFileLoaded = true;
	const FVideoMaterialReplicatedProperties& Props = VideoMaterialReplicatedProperties;
	if (!Props.bIsStream)
	{
		FString Path = Props.Filename;
		FPaths::NormalizeFilename(Path);
		if (!MediaPlayer->OpenFile(Path))
		{
			// A file that cannot be opened at all fails as an open that failed.
			OnFail(Path);
		}
		return;
	}
	if (!IsWebAddress(Props.Filename))
	{
		OnFail(Props.Filename);
		return;
	}
	StreamMedia->StreamUrl = Props.Filename.Replace(TEXT("+"), TEXT("%20"));
	const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(GetWorld()));
	if (!Controller)
	{
		return;
	}
	const EOSPlatform Platform = Controller->DeviceData.Platform;
	if (Platform == EOSPlatform::eIOS || Platform == EOSPlatform::eAndroid)
	{
		if (!MediaPlayer->OpenUrl(Props.Filename))
		{
			// Refused: tried again a bounded number of times, a moment later each time.
			if (++StreamRetries <= MaxStreamRetries)
			{
				bIsFileLoaded = false;
				Queue(EVornicVideoCommand::Wait, 0.5);
				Queue(EVornicVideoCommand::LoadFile);
				ExecuteCommandQue();
			}
		}
		return;
	}
	MediaPlayer->OpenSource(StreamMedia);
}

// Player events ---------------------------------------------------------------------------------------

void AVornicVideoMaterial::OnMediaOpened(FString OpenedUrl)
{
	StreamRetries = 0;
	OnVideoOpened.Broadcast(OpenedUrl);
	ExecuteCommandQueNextFrame();
}

void AVornicVideoMaterial::OnPlaybackResumed()
{
	bEndReached = false;
	if (BasicMaterial != BasicVideoMaterial && IsValid(BasicVideoMaterial))
	{
		SetBasicMaterial(BasicVideoMaterial, true);
	}
	ExecuteCommandQueNextFrame();
}

void AVornicVideoMaterial::OnEndReached()
{
	bEndReached = true;
	bWantsToPlay = false;
}

void AVornicVideoMaterial::OnFail(FString OpenedUrl)
{
	UE_LOG(LogVornicVideoMaterial, Warning, TEXT("Video could not be opened: %s"), *FPaths::GetCleanFilename(FRedaction::Address(OpenedUrl)));
	OnVideoFailed.Broadcast(OpenedUrl);
	CommandQueue.Reset();
	PendingSeekCount = 0;
	for (const TWeakObjectPtr<AVornic3DObjectNode>& Weak : UsingObjects)
	{
		AVornic3DObjectNode* Node = Weak.Get();
		if (Node && Node->GetStaticMeshComponent())
		{
			Node->GetStaticMeshComponent()->SetMaterial(0, ErrorMat);
		}
	}
}

void AVornicVideoMaterial::ReconcilePlayback()
{
	const bool bStalled = MediaPlayer && bWantsToPlay && !bEndReached && CommandQueue.IsEmpty() && !IsWaiting() && MediaPlayer->IsReady() &&
						  !MediaPlayer->IsPlaying() && !MediaPlayer->IsPreparing() && !MediaPlayer->IsBuffering() && !MediaPlayer->IsConnecting();
	if (!bStalled)
	{
		StallCount = 0;
		return;
	}
	if (++StallCount >= 2)
	{
		StallCount = 0;
		MediaPlayer->Play();
	}
}

// Position and synchronisation ------------------------------------------------------------------------

double AVornicVideoMaterial::GetPlaybackSeconds() const
{
	if (!MediaPlayer)
	{
		return 0.0;
	}
	return PendingSeekCount > 0 ? PendingSeekTime : MediaPlayer->GetDisplayTime().GetTotalSeconds();
}

void AVornicVideoMaterial::SyncTo(bool bShouldPlay, double TargetSeconds, double Tolerance)
{
	if (!MediaPlayer)
	{
		return;
	}
	if (bShouldPlay && !bIsFileLoaded)
	{
		Queue(EVornicVideoCommand::LoadFile);
	}
	else if (!bShouldPlay && !bIsFileLoaded && TargetSeconds > 0.0 && !bWantsToPlay)
	{
		Queue(EVornicVideoCommand::LoadFile);
		Seek_Internal(TargetSeconds);
		return;
	}
	if (MediaPlayer->IsReady() && CommandQueue.IsEmpty() && !IsWaiting())
	{
		const double Duration = MediaPlayer->GetDuration().GetTotalSeconds();
		const bool bLooping = MediaPlayer->IsLooping();
		double Target = FMath::Max(0.0, TargetSeconds);
		if (Duration > 0.0)
		{
			Target = bLooping ? FMath::Fmod(Target, Duration) : FMath::Min(Target, Duration);
		}
		const double Current = PendingSeekCount > 0 ? PendingSeekTime : MediaPlayer->GetDisplayTime().GetTotalSeconds();
		double Drift = FMath::Abs(Current - Target);
		if (bLooping && Duration > 0.0)
		{
			Drift = FMath::Min(Drift, Duration - Drift);
		}
		if (Drift > Tolerance && MediaPlayer->SupportsSeeking())
		{
			MediaPlayer->Seek(FTimespan::FromSeconds(Target));
		}
		bWantsToPlay = bShouldPlay;
		if (bShouldPlay && !MediaPlayer->IsPlaying())
		{
			bEndReached = false;
			MediaPlayer->Play();
		}
		else if (!bShouldPlay && MediaPlayer->IsPlaying())
		{
			MediaPlayer->Pause();
		}
		return;
	}
	if (bWantsToPlay == bShouldPlay)
	{
		return;
	}
	if (bShouldPlay)
	{
		Play_Internal();
		return;
	}
	bWantsToPlay = false;
	QueueLoadIfNeeded();
	Queue(EVornicVideoCommand::Pause);
	ExecuteCommandQue();
}

// Changing the file -------------------------------------------------------------------------------------

void AVornicVideoMaterial::ReportToContext(bool bSuccess, int64 ContextID) const
{
	ReportToExecutionContext(this, bSuccess,
		{MakeShared<FExecutionData, ESPMode::ThreadSafe>(), MakeShared<FBooleanData, ESPMode::ThreadSafe>(bSuccess)}, bSuccess, ContextID);
}

namespace
{
	// Binds a report of one file change to the opened and failed events; the first to fire removes both.
	void BindOneShotReport(AVornicVideoMaterial* Video, int64 ContextID)
	{
		TSharedRef<FDelegateHandle> Opened = MakeShared<FDelegateHandle>();
		TSharedRef<FDelegateHandle> Failed = MakeShared<FDelegateHandle>();
		TWeakObjectPtr<AVornicVideoMaterial> Weak(Video);
		auto Finish = [Weak, Opened, Failed, ContextID](bool bSuccess) {
			AVornicVideoMaterial* Self = Weak.Get();
			if (!Self)
			{
				return;
			}
			Self->OnVideoOpened.Remove(*Opened);
			Self->OnVideoFailed.Remove(*Failed);
			Self->ReportToContext(bSuccess, ContextID);
		};
		*Opened = Video->OnVideoOpened.AddLambda([Finish](const FString&) { Finish(true); });
		*Failed = Video->OnVideoFailed.AddLambda([Finish](const FString&) { Finish(false); });
	}
}

void AVornicVideoMaterial::BeginFileChange(int64 ContextID)
{
	// The replaced material shows until the new media plays.
	if (AVornicMaterial* Replaced = ResolveMaterial(this, VideoMaterialReplicatedProperties.OriginalMaterialGUID))
	{
		SetBasicMaterial(Replaced->BasicMaterial, true);
	}
	bIsFileLoaded = false;
	BindOneShotReport(this, ContextID);
	Clients_SwitchToVideoMaterial();
	ExecuteCommandQue();
}

void AVornicVideoMaterial::SetVideoFile_Implementation(const FString& InFilename, int64 InContextID)
{
	FVideoMaterialReplicatedProperties& Props = VideoMaterialReplicatedProperties;
	if (!MediaPlayer || InFilename.Equals(Props.Filename, ESearchCase::IgnoreCase))
	{
		// Nothing to change: the asking script still learns that no change was made.
		ReportToContext(false, InContextID);
		return;
	}
	const bool bStream = IsHttp(InFilename);
	FString Path = InFilename;
	if (bStream)
	{
		if (!IsWebAddress(InFilename))
		{
			ReportToContext(false, InContextID);
			return;
		}
	}
	else
	{
		// Names from scripts and peers stay inside the scene's resources folder.
		const FString Folder = FVornicMaterialUtils::GetSceneResourceFolder();
		if (Folder.IsEmpty() || !FVornicReaderPackageManager::ResolveInside(Folder, InFilename, Path))
		{
			UE_LOG(LogVornicVideoMaterial, Warning, TEXT("Video file refused: %s is not a name inside the scene's resources"), *InFilename);
			ReportToContext(false, InContextID);
			return;
		}
	}
	Props.bIsStream = bStream;
	Props.Filename = Path;
	BeginFileChange(InContextID);
	// The queue has opened the new media already; it is opened here only when the queue could
	// not (a dedicated server drops its commands), so that it is not opened twice.
	if (!bIsFileLoaded)
	{
		bIsFileLoaded = true;
		const bool bOpening = bStream ? MediaPlayer->OpenUrl(Path) : MediaPlayer->OpenFile(Path);
		if (!bOpening)
		{
			OnFail(Path);
		}
	}
}

void AVornicVideoMaterial::SetVideoURL_Implementation(const FString& InVideoURL, int64 InContextID)
{
	FVideoMaterialReplicatedProperties& Props = VideoMaterialReplicatedProperties;
	if (!MediaPlayer || InVideoURL.Equals(Props.Filename, ESearchCase::IgnoreCase) || !IsWebAddress(InVideoURL))
	{
		ReportToContext(false, InContextID);
		return;
	}
	Props.bIsStream = true;
	Props.Filename = InVideoURL;
	BeginFileChange(InContextID);
}
