// The pawn a player holds while a scene is opened on the standalone road. It asks the questions that
// come before loading (navigation mode, scene type, languages), resolves the scene address, has the
// package manager open or download the package, picks the reader by the scene file's extension,
// follows the read on its loading screen and hands the read scene to the game state; errors stay on
// the loading screen as text keys. A failed read of a downloaded package is downloaded and read once
// more. It also shows the authorising state and the errors of a learning launch.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Data/VornicReaderTypes.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicUserWidget.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Package/VRPackageTypes.h"
#include "Readers/VornicReadOperation.h"
#include "Rest/VornicLMSTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicLoadingPawn.generated.h"

class AVornicLoadingGUIActor;
class AVornicVRActor;
class AVornicViewerGameState;
class UCameraComponent;
class UInputAction;
class UInputMappingContext;
class UMotionControllerComponent;
class UVornicInputHandler;
class UVornicInteractionHandler;
class UVornicInteractionMode;
class UWidgetInteractionComponent;
enum class EControllerHand : uint8;
class UVornicLoadingController;
class UVornicLoadingRoot;

// The loading screen's progress for a download percentage (1 to 100): 65 % of the bar, at least 2.
VORNICRIZIZIRI_API int32 VornicDownloadProgressPercent(int32 DownloadPercent);
// The progress of a read that follows a download by this pawn: the last 35 % of the bar.
VORNICRIZIZIRI_API int32 VornicReadAfterDownloadPercent(int32 ReadPercent);
// The text shown for an error key: the viewer's text table, then the server messages, else the
// generic "StartModelFailed" text with the key in parentheses.
VORNICRIZIZIRI_API FString VornicLoadingErrorText(const FString& Error);
// Reads "languages.lang" of the folder ("Languages" into the voice-command list, "TranslationLanguages"
// into the written list; tag to name, a later equal tag replacing an earlier one). False when the
// file is missing or is no JSON object.
VORNICRIZIZIRI_API bool VornicReadPackageLanguages(const FString& Folder, TMap<FString, FString>& VoiceLanguages,
	TMap<FString, FString>& WrittenLanguages);

UCLASS()
class VORNICRIZIZIRI_API AVornicLoadingPawn : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicLoadingPawn();
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	UPawnMovementComponent* GetMovementComponent() const override { return nullptr; }
	void PossessedBy(AController* NewController) override;
	void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) override;

	// Hands (headset only) ---------------------------------------------------------------------------
	// Spawns the missing hand actors on the motion controllers (viewer controller with a headset).
	void CreateMotionControllers();
	// A hand actor finished its headset set-up: it becomes the pawn's hand of that side.
	void OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side);
	// Trigger pressed and released (3 right, 4 left); only in VR presentation.
	UFUNCTION()
	void BeginVRInteraction(int32 Id);
	UFUNCTION()
	void EndVRInteraction(int32 Id);
	// The hand of Id points at something on the interaction channel.
	bool CanVRInteract(int32 Id);
	AVornicVRActor* GetHand(int32 Id) const;

	// The character interface ------------------------------------------------------------------------
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	// The hand's widget interaction for ids 3 and 4 when that hand exists, else the pawn's own.
	UWidgetInteractionComponent* GetWidgetInteraction(int32 PointerId) const override;
	// Activates or deactivates the pawn's and the hands' widget interactions (a newly active one
	// takes UserIndex as its virtual user).
	void SetWidgetInteractionActive(bool bActive, int32 UserIndex) override;
	AVornicController* GetSimController() const override;
	void SetInteractionMode(EInteractionMode Mode) override;
	EInteractionMode GetInteractionModeType() const;
	UVornicInteractionMode* GetInteractionMode() const;
	int32 GetActiveWidgetUserIndex() const { return ActiveWidgetUserIndex; }

	void SetUrl(const FString& InUrl) { Url = InUrl; }
	const FString& GetUrl() const { return Url; }

	// Presentation ---------------------------------------------------------------------------------
	// VR or desktop presentation; nothing on a device without a headset.
	void SetVREnabled(bool bEnable);
	bool IsVREnabled() const { return bVREnabled; }
	// The user's view point: the headset's in VR, else the camera's.
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;

	// The loading screen ---------------------------------------------------------------------------
	UVornicLoadingRoot* GetOrCreateLoadingRoot();
	// Makes sure the loading screen is visible (the panel in VR, the viewport otherwise).
	void PutLoadingRootOnScreen();
	UVornicLoadingController* GetLoadingController() const { return LoadingController; }
	AVornicLoadingGUIActor* GetLoadingGUIActor() const { return LoadingGUIActor; }

	// Questions before loading -----------------------------------------------------------------------
	// Asks the pending questions: languages (when some are to be asked and none is chosen), then the
	// navigation mode (bNavMode) and the choice between the package's 3D and 360 scenes (bSceneType);
	// with nothing to ask the flow starts.
	void StartModeSlection(bool bNavMode, bool bSceneType);
	UFUNCTION()
	void OnLanguageSelected(UVornicUserWidget* Widget, const FVornicEventData& Event);
	UFUNCTION()
	void OnModeSelected(UVornicUserWidget* Widget, const FVornicEventData& Event);

	// The standalone loading flow --------------------------------------------------------------------
	void Standalone_Start();
	void OnCheckDownloadSuccess(FString CheckedUrl);
	void OnCheckDownloadFailed(const FString& Error);
	void Standalone_OnReqeustUpdate(TSharedPtr<FVRPackageCache> Cache, int32 InProgress);
	void Standalone_ReadFromFile(const FString& Path);
	bool AskLanguagesBeforeReading(const FString& Folder, const FString& ScenePath);
	UFUNCTION()
	void OnPreReadLanguageSelected(UVornicUserWidget* Widget, const FVornicEventData& Event);
	void Standalone_OnReadProgress(const FVornicReadOperation* Operation);
	void Standalone_OnReadFailed(const FVornicReadOperation* Operation);
	void Standalone_OnReadFinished(const FVornicReaderEventData& Result);
	UFUNCTION()
	void OnPostReadLanguageSelected(UVornicUserWidget* Widget, const FVornicEventData& Event);
	// Shows the first error of the pawn on the loading screen; later ones are ignored.
	void OnOperationFailed(const FString& Error);

	// Learning launches ------------------------------------------------------------------------------
	// Shows that a learning launch is signing the learner in ("AuthenticatingLesson", progress 1).
	void Standalone_RequestAuth();
	bool IsAuthorising() const { return bAuthorising; }
	// Reports a learning error (an empty message counts as "NetworkError"). In VR the error also
	// counts down: after 10 seconds an xAPI error closes the application and a VR error returns to
	// the models menu; elsewhere the user leaves through the loading screen.
	void ShowLMSError(EVornicLMSError Error, FString Message);
	EVornicLMSError GetReportedError() const { return ReportedError; }
	const FString& GetReportedErrorText() const { return ReportedErrorText; }
	bool IsErrorCountdownRunning() const;
	UFUNCTION()
	void OnVRErrorEnded();
	UFUNCTION()
	void OnxAPIErrorEnded();

	// What the flow shows and has done (read by tests and the loading screen) -----------------------
	// The first error key (or message) reported; empty while none was.
	const FString& GetFailedError() const { return FailedError; }
	bool HasFailed() const { return bFailed; }
	bool HasRedownloaded() const { return bRedownloaded; }
	bool IsLocalFile() const { return bIsLocalFile; }
	const FString& GetDocumentFolder() const { return DocumentFolder; }
	// The progress and status key last shown.
	float Progress = 0.0f;
	FString StatusText;

	ENavigationMode NavigationMode = ENavigationMode::eNone;
	// The user may quit the viewer while this pawn shows (the controller refuses to quit otherwise).
	bool bAllowQuit = true;
	EVornicSceneType SceneType = EVornicSceneType::eScene3D;
	bool bSceneTypeChosen = false;
	FString VoiceCommandsLanguageTag;
	FString WrittenLanguageTag;

	UPROPERTY()
	UCameraComponent* PawnCamera = nullptr;
	UPROPERTY()
	USceneComponent* OriginComponent = nullptr;
	UPROPERTY()
	AVornicVRActor* LeftHandController = nullptr;
	UPROPERTY()
	AVornicVRActor* RightHandController = nullptr;
	UPROPERTY()
	UWidgetInteractionComponent* WidgetInteraction = nullptr;
	UPROPERTY()
	UVornicInteractionHandler* InteractionHandler = nullptr;
	UPROPERTY()
	UInputMappingContext* InputMappingContext = nullptr;
	UPROPERTY()
	UMotionControllerComponent* LeftMotionControllerComp = nullptr;
	UPROPERTY()
	UMotionControllerComponent* RightMotionControllerComp = nullptr;
	UPROPERTY()
	UVornicInputHandler* InputHandler = nullptr;
	UPROPERTY()
	UInputAction* IAInteract2 = nullptr;
	UPROPERTY()
	UInputAction* IAInteract3 = nullptr;

	static constexpr int32 RightHandId = 3;
	static constexpr int32 LeftHandId = 4;

private:
	// Shows the progress and keeps it for the screen (the bar never goes back within a phase).
	void ShowProgress(int32 Percent);
	void ShowStatus(const FString& First, const FString& Second = FString());
	// Places the root on screen (viewport) unless the presentation is VR.
	void PutRootInViewport();
	// Spawns the in-world panel when it is missing (owned by the controller, on the pawn), gives it
	// the root and shows it.
	void PlaceLoadingPanel(class AVornicController* Controller);
	// Asks the package manager for the link; RefusedError when it refuses.
	void RequestPackageFromUrl(const TCHAR* RefusedError);
	void FinishLoading();
	FVornicReadEventDelegates MakeReadDelegates();

	UPROPERTY()
	UVornicLoadingRoot* LoadingRoot = nullptr;
	UPROPERTY()
	UVornicLoadingController* LoadingController = nullptr;
	UPROPERTY()
	AVornicLoadingGUIActor* LoadingGUIActor = nullptr;
	UPROPERTY()
	AVornicViewerGameState* GameState = nullptr;

	// Destroys the right and then the left hand actor while they are valid.
	void DestroyHands();

	FString Url;
	int32 ActiveWidgetUserIndex = -1;
	bool bVREnabled = false;
	bool bLoadingRootOnScreenInVR = false;
	bool bIsLocalFile = true;
	bool bStandaloneStarted = false;
	bool bFailed = false;
	bool bRedownloaded = false;
	FVRPackageKeepNewest KeepNewest;
	int32 DownloadProgressMarker = 0;
	FString PendingScenePath;
	FString DocumentFolder;
	FVornicReaderEventData ReadResult;
	FString FailedError;

	bool bAuthorising = false;
	EVornicLMSError ReportedError = EVornicLMSError::e_NONE;
	FString ReportedErrorText;
	FTimerHandle ErrorTimer;
};
