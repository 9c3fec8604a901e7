// The viewer's player controller: the player's navigation mode and device, the joining handshake
// with the server and the room-wide switches (interaction, microphone) that the server toggles.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"
#include "Misc/Optional.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Tools/VornicQRDetectionComponent.h"
#include "Data/VornicAttributes.h"
#include "Managers/VornicHardwareManager.h"
#include "Rest/VornicLMSTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicController.generated.h"

class AVornicCollabPeerAvatar;
class AVornicCommonCharacter;
class AVornicDocumentNode;
class AVornicLoadingPawn;
class AVornicTransformNode;
class IVornicCharacterInterface;
class FJsonObject;
class FVornicRoomTextShare;
class UVornicLuaHttpRequest;
struct FVornicLuaHttpRequestData;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnHandTrackingChanged, bool);

// A standalone loading request handed to the loading road.
struct FVornicViewerLoadingRequest
{
	FString ScenePath;
	ENavigationMode Mode = ENavigationMode::eNone;
	bool bCheckPackageType = false;
	bool bSkipLanguageFile = false;
	EVornicLMSError Error = EVornicLMSError::e_NONE;
	FString ErrorMessage;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicController : public APlayerController
{
	GENERATED_BODY()

public:
	AVornicController();

	// The navigation named by the switches of a login options string; eNone when none is given.
	static ENavigationMode ServerParseOptionsNavigationMode(const FString& Options);
	// The navigation named by command-line switches ("-VR", "/Desktop", whole words); eNone when none.
	static ENavigationMode ParseNavigationMode(const FString& Cmd);
	// The pawn class the server spawns for a mode on this device (null: no pawn for it).
	static UClass* GetNavigationPawnClass(ENavigationMode Mode, const FDeviceData& Device, bool bIsTouchscreen);
	// The VR character class for a user's headset, from its reported device name.
	static UClass* GetVRCharacterClass(const FDeviceData& Device, const FString& InteractionProfile = FString());
	// A VR navigation mode (eVR, eVRFPS, eVRMobile, eVROculusMobile) on a device with a headset.
	static bool IsVRMode(const FDeviceData& Device, ENavigationMode Mode);
	// The current mode is a VR mode on a device with a headset, or the device is a standalone headset.
	UFUNCTION(BlueprintPure)
	bool IsVRMode() const;
	// Resets the column and row of the next player's spawn offset.
	static void ResetPlayerNumbers();
	static int32 PlayerNoH;
	static int32 PlayerNoV;

	// The player id of the controller's player state, -1 without one.
	int32 GetPlayerID() const;
	// The character interface of the possessed pawn; null when the pawn is no viewer character.
	IVornicCharacterInterface* GetSimCharacter() const;
	// Removes every action and axis binding of the key for this player.
	void RemoveKeyMapping(const FKey& Key);
	ENavigationMode GetViewerMode() const { return NavigationMode; }
	bool GetMultiPlayerNavMRModeOption() const { return bMultiPlayerNavMRModeOption; }
	ENavigationMode GetMultiPlayerNavigationModeOption() const { return MultiPlayerNavigationModeOption; }
	bool IsCollabProxy() const { return bIsCollabProxy; }
	void SetIsCollabProxy(bool bProxy) { bIsCollabProxy = bProxy; }
	// Hand tracking drives this user's hands (instead of motion controllers).
	bool GetHandTrackingEnabled() const { return bHandTrackingEnabled; }
	// Tells HandTrackingChangedEvent when the state changes.
	void SetHandTrackingEnabled(bool bEnabled);
	// Hand tracking went on (true) or off (false).
	FVornicOnHandTrackingChanged HandTrackingChangedEvent;
	// Raised with the character when one is possessed by this controller, and again by the VR
	// character once it set up its hand controllers.
	TMulticastDelegate<void(APawn*)> PawnPossessedEvent;

	void SetMultiPlayerNavigationModeOption(ENavigationMode Mode);
	void SetMultiPlayerNavMRModeOption(bool bMR);
	// Standalone only: the player state takes the signed-in user's name and public id, or
	// "UserName" and -1 while nobody is signed in. Nothing in a networked game.
	void InitializeUserName();
	// The login manager's sign-in and sign-out (bound at begin play in a standalone viewer).
	void OnVornicLogin(bool bLoggedIn);
	// The player state's player name; the controller's own name without a player state.
	UFUNCTION(BlueprintPure)
	FString GetUserName() const;

	// Starts the standalone loading road: the controller's pawn is destroyed and a new loading pawn,
	// spawned at the origin, takes the scene and the mode and is possessed; a learning error is
	// reported on it.
	// bCheckPackageType: a package that holds both a 3D and a 360 scene lets the user choose;
	// bSkipLanguageFile: no "languages.lang" is read beside a scene that is no local package.
	void Standalone_StartViewerLoading(const FString& Url, ENavigationMode NavMode, bool bCheckPackageType, bool bSkipLanguageFile,
		EVornicLMSError LMSError, FString LMSErrorText);
	const TOptional<FVornicViewerLoadingRequest>& GetViewerLoadingRequest() const { return ViewerLoadingRequest; }
	// A learning login under way: the login's loading pawn (spawned once) is possessed and shows
	// its authorising state. Finishing destroys that pawn while it lives.
	void Standalone_RequestAuth();
	void Standalone_FinishAuth();
	// The login's pawn is alive.
	bool IsAuthorising() const;
	// The login's pawn while it lives, else the possessed pawn when it is a loading pawn.
	AVornicLoadingPawn* GetLoadingPawn() const;

	// Placement -------------------------------------------------------------------------------------
	// Eye positions: the pawn goes the mode's eye height below them. Document ("Vornic") coordinates
	// unless the name ends in UE; a flying character is lifted by FlightLift.
	UFUNCTION(BlueprintCallable)
	void TeleportToView(FVector InEyePosition, FRotator InView);
	void TeleportToViewUE(FVector InEyePosition, FRotator InView);
	UFUNCTION(BlueprintCallable)
	void TeleportToLocation(FVector InEyePosition);
	// Moves the pawn to the eye position (engine space), keeping the way the player faces.
	void TeleportToLocationUE(FVector InEyePosition);
	// Places the pawn at an eye position, facing the view, as the navigation mode's pawn needs.
	void SetPawnPositionAndDirection(FVector EyeLocation, FRotator View);
	void SetPawnPosition(FVector EyeLocation);
	// How far below the eye the pawn of a navigation mode stands.
	static double GetEyeHeightOffset(ENavigationMode Mode);
	static constexpr double FlightLift = 84.96;
	// Where the user's feet are; setting it moves the pawn so that they end there.
	FVector GetUserStandingLocationUE() const;
	UFUNCTION(BlueprintPure)
	FVector GetUserStandingLocation() const;
	UFUNCTION(BlueprintCallable)
	void SetUserStandingLocation(FVector InLocation);
	UFUNCTION(BlueprintPure)
	FVector GetUserLocation() const;
	UFUNCTION(BlueprintPure)
	FRotator GetUserRotation() const;
	// The view saved as a package's preview, and the camera in document coordinates.
	FTransform GetCharacterPreviewTransform();
	UFUNCTION(BlueprintCallable)
	FTransform GetCameraTransform();

	// Screen hit tests --------------------------------------------------------------------------------
	// Nothing is hit through a HUD hit box. The ray reaches TraceDistance, or twice the camera's
	// distance from the world origin when that is further.
	bool GetHitAtScreenPos(FHitResult& OutHit, FVector2D ScreenPos);
	bool GetHitAtScreenPosByChannel(FHitResult& OutHit, ECollisionChannel Channel, FVector2D ScreenPos);
	// At the first finger (false while it is up) or the mouse position.
	bool GetHitAtScreenPos(FHitResult& OutHit, bool bUseTouch);
	bool GetHitAtScreenPosByChannel(FHitResult& OutHit, ECollisionChannel Channel, bool bUseTouch);
	// The world ray under a screen position; false when there is none or it is not finite.
	bool GetScreenRay(FVector2D ScreenPos, FVector& WorldOrigin, FVector& WorldDirection) const;
	void SetTraceDistance(float InDistance) { TraceDistance = InDistance; }
	float TraceDistance = 100000.0f;

	// Attachment to a moving node: the character rides on it until detached.
	UFUNCTION(Server, Reliable, BlueprintCallable)
	void UserAttach(AVornicTransformNode* InNewNode);
	UFUNCTION(Server, Reliable, BlueprintCallable)
	void UserDetach();
	UFUNCTION(Server, Reliable)
	void OnRep_AttachedState();
	void UserAttach_Internal(AVornicTransformNode* InNewNode);
	void UserDetach_Internal();
	int32 SavedMovementMode = 1;

	// Scene-logic view and movement commands --------------------------------------------------------
	// "Walk", "Jog" or "Run" (any case) on the user's machine; other words change nothing.
	UFUNCTION(BlueprintCallable)
	void SetSpeedMode(const FString& InType);
	UFUNCTION(Client, Reliable)
	void Client_SetSpeedMode(const FString& InType);
	UFUNCTION(BlueprintCallable)
	void SetSpeedMultiplier(float Multiplier);
	// Degrees, clamped to 5-170; 0 or less restores the scene's own field of view (90 without one).
	UFUNCTION(BlueprintCallable)
	void SetPlayerFOV(float InFOV);
	UFUNCTION(Client, Reliable)
	void Client_SetPlayerFOV(float InFOV);
	static constexpr float MinPlayerFOV = 5.0f;
	static constexpr float MaxPlayerFOV = 170.0f;
	UFUNCTION(BlueprintCallable)
	void ShowUserSearch();
	UFUNCTION(Client, Reliable)
	void Client_ShowUserSearch();
	// "Drawing", "Scene Building", "Measurement"; any other word is the default mode.
	UFUNCTION(BlueprintCallable)
	void SetInteractionMode(const FString& Mode);
	UFUNCTION(BlueprintCallable)
	void SetUserFlyMode(bool bValue);
	// "Fly" or "Explore" (any case); any other word walks.
	UFUNCTION(BlueprintCallable)
	void SetUserNavigationMode(const FString& Mode);
	void SetUserMovementMode(EMovementMode Mode);
	UFUNCTION(BlueprintCallable)
	void SetShowBeam(bool bShow);
	bool bShowBeam = false;
	// Looking through another user's eyes.
	UFUNCTION(BlueprintCallable)
	void ObserveUser(AVornicController* InObservedUser);
	UFUNCTION(BlueprintCallable)
	void StopObserving();
	UFUNCTION(Client, Reliable)
	void Client_ObserveUser(AVornicCommonCharacter* InObservedCharacter);
	UFUNCTION(Client, Reliable)
	void Client_StopObserving();
	// Weak: the observed user may leave (and their character be freed) while being watched.
	TWeakObjectPtr<AVornicCommonCharacter> ObservedCharacter;
	TWeakObjectPtr<AVornicCollabPeerAvatar> ObservedPeerAvatar;
	// Inspecting one node with the orbiting pawn, then back to where the user was.
	UFUNCTION(BlueprintCallable)
	void StartInvestigate(AVornicTransformNode* Node);
	UFUNCTION(BlueprintCallable)
	void EndInvestigate();
	bool bIsInvestigating = false;
	ENavigationMode PreInvestigateMode = ENavigationMode::eDesktop;
	FVector PreInvestigateLocation = FVector::ZeroVector;
	FQuat PreInvestigateRotation = FQuat::Identity;
	TWeakObjectPtr<AVornicTransformNode> InvestigatedNode;
	// The left mouse button of the desktop explore mode hides the cursor while held.
	bool InputKey(const FInputKeyParams& Params) override;

	// Keys and input devices -------------------------------------------------------------------------
	// The back action ("Back" except on touch screens, and IABack) goes back through the HUD.
	void SetupInputComponent() override;
	// After the engine's input: the room's pending input actions end; Escape hides the HUD's menu or
	// goes back (nothing while a package is saved); F2 toggles full screen.
	void ProcessPlayerInput(const float DeltaTime, const bool bGamePaused) override;
	// The engine's rotation update, except on touch screens: there the view also takes the headset's
	// rotation through the XR camera when no camera of the view target decides it.
	void UpdateRotation(float DeltaTime) override;
	// The HUD's back action. The Escape key's own release is not a second back step: its press was.
	void OnEscapePressed();
	UPROPERTY()
	class UInputAction* IABack = nullptr;
	// The owning machine's desktop character shows or hides its mouse cursor.
	UFUNCTION(Exec, BlueprintCallable)
	void ShowMouse(bool bEnable);
	UFUNCTION(Client, Reliable)
	void Client_ShowMouse(bool bEnable);
	// The gamepad mapping of the owning machine's character goes on or off.
	UFUNCTION(Exec, BlueprintCallable)
	void EnableGamepadNavigation(bool bVal);
	UFUNCTION(Client, Reliable)
	void Client_EnableGamepadNavigation(bool bVal);
	// The HUD's touch joysticks, on a touch screen with the touch interface switched on.
	void SetTouchJoysticksVisible(bool bVisible);
	UFUNCTION(BlueprintPure)
	bool GetbTouchInterfaceToggled() const { return bTouchInterfaceToggled; }
	UFUNCTION(BlueprintCallable)
	void SetbTouchInterfaceToggled(bool bVal) { bTouchInterfaceToggled = bVal; }
	UFUNCTION(BlueprintPure)
	EDeviceCategory GetDeviceDataCategory() const { return DeviceData.DeviceCategory; }
	UFUNCTION(BlueprintPure)
	ENavigationMode GetNavigationMode() const { return NavigationMode; }

	// Vibration by words: "High"/"Medium"/other periods and strengths, "Left"/"Right"/other hands.
	UFUNCTION(BlueprintCallable)
	void EnableControllerVibration(const FString& InHand, const FString& InFrequency, const FString& InStrength, float InDuration);
	UFUNCTION(BlueprintCallable)
	void DisableControllerVibration(const FString& InHand);
	static EControllerHand VibrationHandOf(const FString& Word);
	static float VibrationPeriodOf(const FString& Word);
	static float VibrationStrengthOf(const FString& Word);
	// QR codes through the phone's camera scanner (nothing where the platform scans itself).
	UFUNCTION(BlueprintCallable)
	void ActivateQRDetection(bool BShowUI, bool ShowQRText, bool bLocalPackageOnly);
	UFUNCTION(BlueprintCallable)
	void DeactivateQRDetection();
	UFUNCTION()
	void OnQRCodeDetected(const TArray<FQRDetection>& QRCodesDetected, const FTransform& NewTrans);
	UPROPERTY(BlueprintAssignable)
	FVornicOnQRCodeDetected QRCodeDetectedEvent;
	UPROPERTY()
	UVornicQRDetectionComponent* QRDetectionComponent = nullptr;

	// Values forwarded to the player state and the game state -----------------------------------------
	UFUNCTION(Exec)
	void SetIsHost(bool bIsHost);
	UFUNCTION(Server, Reliable)
	void Server_SetIsHost(bool bIsHost);
	UFUNCTION(BlueprintPure)
	bool IsHostUser() const;
	// Whether this is a remote player's controller on a server and that player is not the host:
	// the room's switches and the host's role are then not its own to take.
	bool IsGuestOnServer() const;
	// On the server: this player's share of what the server sends every player for the texts it
	// sets (Characters/VornicRoomTexts.h).
	FVornicRoomTextShare& GetRoomTextShare();
	// The player state's public id, -1 without one.
	UFUNCTION(BlueprintPure)
	int32 GetUserId() const;
	// The web-service user id this machine's requests to the service may name the player by: on a
	// server, a remote player's confirmed account's (PublicID is only what its login claims; -1 for
	// a guest); elsewhere the player state's public id (this machine's own sign-in, a relay's peer).
	int32 GetVouchedUserId() const;
	UFUNCTION(Exec)
	void SetAvatarUrl(FString AvatarURL);
	UFUNCTION(Server, Reliable)
	void Server_SetAvatarURL(const FString& AvatarURL);
	UFUNCTION(Exec)
	void SetLanguage(FString NewLang);
	UFUNCTION(Server, Reliable)
	void Server_SetLanguage(const FString& NewLang);
	UFUNCTION(Exec)
	void SetWrittenLanguage(FString NewLang);
	UFUNCTION(Server, Reliable)
	void Server_SetWrittenLanguage(const FString& NewLang);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetDeviceData(const FDeviceData& InDeviceData);
	FDeviceData GetDeviceData() const { return DeviceData; }
	UFUNCTION(Server, Reliable)
	void Server_SetHandTrackingEnabled(bool bEnable);
	bool GetEnableInteract() const { return bInteractionEnabled; }
	bool ISOculusHMD() const { return false; }
	// A stand-in for a room peer takes the peer's mode, device and hand tracking.
	void SetProxyState(ENavigationMode Mode, EDeviceCategory Category, bool bHandTracking);

	// Quitting and the window ---------------------------------------------------------------------------
	// Nothing while a scene is read or a package saved; a desktop user is asked first unless skipped.
	UFUNCTION(Exec)
	void QuitViewer(bool bSkipSavePrompt);
	// Saves the scene as a package and quits once it is saved; a failed save keeps the user here.
	void SaveAndExit();
	void OnSaveAndExitFinished(bool bSuccess, const FString& PackagePath);
	// The folder and name save-and-exit writes to: beside the last saved package, else a new folder
	// named by the date and time.
	static FString GetSaveAndExitFolder(FString& OutName, bool& bOutAsExe);
	bool IsQuitRequested() const { return bQuitRequested; }
	bool OnWindowCloseRequest();
	UFUNCTION(Exec)
	void MinimizeWindow();
	UFUNCTION(Exec)
	void HideMessageBox();
	// Takes this machine's device, sets the input events and, on the server of a networked room,
	// gives the user the joining pawn until a navigation mode is chosen.
	void BeginPlay() override;
	// The owning client tells the server its device.
	void PostNetInit() override;
	void EndPlay(const EEndPlayReason::Type Reason) override;

	// Avatars of the others are hidden on this user's machine.
	bool GetMultiplayerHideAvatar() const { return bMultiplayerHideAvatar; }
	UFUNCTION(Server, Reliable)
	void Server_SetMultiplayerHideAvatar(bool bIsHideAvatar);
	UPROPERTY(ReplicatedUsing = OnRep_MultiPlayerHideAvatar)
	bool bMultiplayerHideAvatar = false;
	UFUNCTION()
	void OnRep_MultiPlayerHideAvatar() {}

	// The user's direction arrow, on the owning machine: spawned once and aimed at the node; a null
	// or dying node removes it. Nothing for a controller that stands in for a room peer.
	UFUNCTION(Client, Reliable, BlueprintCallable)
	void PointToNode(AVornicTransformNode* InNewNode);
	UFUNCTION(Client, Reliable, BlueprintCallable)
	void RemovePointToNode();
	// Weak: the arrow may be destroyed with its level or by the scene while this controller lives.
	TWeakObjectPtr<class AVornicDirectionArrowActor> DirectionArrowActor;

	// Controller vibration: the hand's haptic value at the intensity, repeated every Interval
	// seconds and, for a Duration above 0, stopped after it; any other hand than left or right
	// means both. A server also asks the owning client.
	void EnableControllerVibration_Internal(EControllerHand Hand, float Interval, float Strength, float Duration);
	void DisableControllerVibration_Internal(EControllerHand Hand);
	// Sets the hand's haptics of the local player by value (frequency 0, amplitude Intensity).
	void VibrateController(EControllerHand Hand, float Intensity);
	UFUNCTION(Client, Reliable)
	void Client_EnableControllerVibration(EControllerHand Hand, float Interval, float Strength, float Duration);
	UFUNCTION(Client, Reliable)
	void Client_DisableControllerVibration(EControllerHand Hand);
	FTimerHandle RightVibrationTimer;
	FTimerHandle LeftVibrationTimer;
	FTimerHandle RightVibrationStopTimer;
	FTimerHandle LeftVibrationStopTimer;
	// Interaction and the hub menu together.
	void ToggleAllInteractions(bool bEnable);
	bool IsInteractionEnabled() const { return bInteractionEnabled; }
	bool IsHubMenuEnabled() const { return bHubMenuEnabled; }
	bool IsMicEnabled() const { return bMicEnabled; }
	bool IsJoinFinished() const { return bJoinFinished; }

	// The server released this player into the scene: the player's switches, the scene set-up and,
	// for the host, the account's AI provider key for the room.
	UFUNCTION(Client, Reliable)
	void Client_FinishJoin();
	// The server released this late joiner with the room's current switches.
	UFUNCTION(Client, Reliable)
	void Client_FinishLateJoin(bool bPlayersControl, bool bPlayersMic);

	UFUNCTION(Server, Reliable)
	void Server_NotifyDocumentState(AVornicDocumentNode* Document, EVornicDocumentNodeState State);
	// Refuses non-finite places and, from a remote client, the director-camera modes.
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetNavigationType(ENavigationMode NavMode, FVector Location, FQuat Rotation);
	bool IsNavigationRequestAllowed(ENavigationMode NavMode, const FVector& Location, const FQuat& Rotation) const;
	UFUNCTION(Server, Reliable)
	void Server_SetEnableMic(bool bEnable);
	UFUNCTION(Server, Reliable)
	void Server_SetEnableInteract(bool bEnable);
	UFUNCTION(Server, Reliable)
	void Server_SetEnableHubMenu(bool bEnable);
	UFUNCTION(Server, Reliable)
	void Server_SetMultiPlayerNavigationModeOption(ENavigationMode Mode);
	UFUNCTION(Server, Reliable)
	void Server_SetMultiPlayerNavMRModeOption(bool bMR);

	// The owning side's switch of navigation mode: local presentation, then the server's pawn.
	void SetNavigationType(ENavigationMode Mode, FVector Location, FQuat Rotation);
	// Console command: "-" + the mode word, at the pawn's place.
	UFUNCTION(Exec)
	void SetNavigationMode(FString NewMode);
	// Moves a new pawn away from walls close to it when the scene defines no start view.
	void NoStartInit();
	// The input mode, cursor and touch interface of the current navigation mode.
	void UpdateInputMode();
	void OnRep_Pawn() override;
	// Raised on the owning side after every switch of navigation mode.
	TMulticastDelegate<void(ENavigationMode)> NavigationModeChangedEvent;
	// The possessed pawn's character interface, refreshed on every possession.
	IVornicCharacterInterface* CachedCharacterInterface = nullptr;
	bool bNoStartPending = false;
	bool bTouchInterfaceToggled = false;
	// Screen positions in viewport coordinates: the mouse (the viewport's centre while the cursor is
	// hidden) and a touch finger (false while that finger is up).
	using APlayerController::GetMousePosition;
	bool GetMousePosition(FVector2D& OutPosition) const;
	bool GetTouchPosition(FVector2D& OutPosition, int32 FingerIndex) const;
	// Whether a visible user-interface widget lies under the screen position.
	bool IsScreenPositionOverUI(const FVector2D& Position) const;
	UPROPERTY(Replicated)
	bool bIsTouchscreen = false;
	// The gamepad mapping is added to the user's input.
	UPROPERTY(Replicated)
	bool bGamepadEnabled = true;
	// Scene scripts may set and read it too.
	UFUNCTION(BlueprintCallable)
	void SetIsTouchscreen(bool bVal);
	UFUNCTION(BlueprintPure)
	bool GetIsTouchscreen() const { return bIsTouchscreen; }
	UFUNCTION(Server, Reliable)
	void Server_SetIsTouchscreen(bool bVal);
	// The most passes NoStartInit makes before it gives up (a pawn boxed in on two sides).
	static constexpr int32 MaxNoStartPasses = 16;
	// Fly and explore mode belong to the desktop character: they change only in the desktop and
	// mobile navigation modes.
	void SetFlyMode(bool bFly);
	void SetExploreMode(bool bExplore);
	bool HasDesktopCharacterMode() const
	{
		return GetViewerMode() == ENavigationMode::eDesktop || GetViewerMode() == ENavigationMode::eMobile;
	}
	// Headset or screen viewing of the 360 character, on a machine with a headset in the 360 mode.
	void SetVR360(bool bIn360);
	bool bFlyMode = false;
	bool bExploreMode = false;
	bool bVR360 = false;
	FVector NavigationStartPosition = FVector::ZeroVector;
	FQuat NavigationStartRotation = FQuat::Identity;

	// The device this controller's machine reports.
	UPROPERTY()
	FDeviceData DeviceData;

	// User attributes ---------------------------------------------------------------------------------
	// Named text values of this user by category (names and categories without regard to case). Each
	// change raises OnUserAttributesChanged once, also when nothing changed.
	UFUNCTION(BlueprintPure)
	FString GetUserAttribute(const FString& InName) const;
	UFUNCTION(BlueprintPure)
	FString GetUserAttributeFromCategory(const FString& InName, const FString& InCategory) const;
	UFUNCTION(BlueprintPure)
	bool UserHasAttribute(const FString& InName) const;
	UFUNCTION(BlueprintPure)
	bool UserHasAttributeInCategory(const FString& InName, const FString& InCategory) const;
	UFUNCTION(BlueprintCallable)
	void SetUserAttribute(const FString& InName, const FString& InValue);
	UFUNCTION(BlueprintCallable)
	void SetUserAttributeInCategory(const FString& InName, const FString& InValue, const FString& InCategory);
	UFUNCTION(BlueprintCallable)
	void RemoveUserAttribute(const FString& InName);
	UFUNCTION(BlueprintCallable)
	void RemoveUserAttributeFromCategory(const FString& InName, const FString& InCategory);
	// The whole set as rows of [category, name, value]; rows of other shapes or without a name are
	// skipped by the replacement.
	TArray<TArray<FString>> GetUserAttributeRows() const;
	// The whole set, to iterate by category and name.
	const FVornicAttributes& GetUserAttributes() const { return UserAttributes; }
	void ReplaceUserAttributes(const TArray<TArray<FString>>& Rows);
	static TMulticastDelegate<void(AVornicController*)> OnUserAttributesChanged;
	// The room's permissions, set here without a remote call; their events follow the changes.
	void ApplyCollabPermissions(bool bInteract, bool bMic);
	bool GetEnableMic() const { return bMicEnabled; }
	TMulticastDelegate<void()> InteractionPermissionChangedEvent;
	TMulticastDelegate<void()> HubMenuPermissionChangedEvent;
	TMulticastDelegate<void()> MicPermissionChangedEvent;
	// The owning client hears of the server's permission changes.
	UFUNCTION()
	void OnRep_bInteractionEnabled();
	UFUNCTION()
	void OnRep_bHubMenuEnabled();
	UFUNCTION()
	void OnRep_bMicEnabled();
	// A withdrawn microphone mutes this user's input (outside a relay room that allows it); it never
	// unmutes. Only for the user of this machine.
	void MicPermissionChanged();
	// The room's option reaches the start data of the owning client's game state.
	UFUNCTION()
	void OnRep_MultiPlayerNavigationModeOption();
	UFUNCTION()
	void OnRep_MultiPlayerNavMRModeOption() {}

	// Scene-logic steps on this user's machine -------------------------------------------------------
	// Called where the scene logic runs; the user's own machine does the work and the result goes
	// back to the waiting execution context. A step that cannot run finishes its context as failed.
	// A file of the package's resources folder is named by a plain name: no folders, no "..".
	static bool IsPlainResourceFileName(const FString& FileName);
	// Where a server may have this user's machine send a file: the service the user signed in with
	// (SignedInService, empty while nobody is signed in) or the host the scene came from (SceneUrl),
	// an address of the same origin (scheme, host and port). A server's recording is shown while it
	// runs (UVornicSoundRecordingComp::ShowWhileCapturing); a screenshot stays in the scene's
	// resources unless it is uploaded so.
	static bool IsServerUploadAddress(const FString& Endpoint, const FString& SignedInService, const FString& SceneUrl);
	UFUNCTION(BlueprintCallable)
	void TakeScreenshotToFile(const FString& FileName, int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void RecordSound(int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void StopSoundRecording(const FString& FileName, int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void UploadMediaFromUser(UVornicLuaHttpRequest* Request, const FString& FileName, int64 InContextID);
	UFUNCTION(BlueprintCallable)
	void UserSaveVRPackage(const FString& FileName, int64 InContextID);
	// "VRPackage" or "Exe" (any case); other types send nothing.
	UFUNCTION(BlueprintCallable)
	void SaveScene(const FString& bAsExe, int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_TakeScreenshotToFile(const FString& FileName, int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_RecordSound(int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_StopSoundRecording(const FString& FileName, int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_UploadMediaFromUser(const FVornicLuaHttpRequestData& RequestData, const FString& FileName, int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_UserSaveVRPackage(const FString& FileName, int64 InContextID);
	UFUNCTION(Client, Reliable)
	void Client_SaveScene(bool bAsExe, int64 InContextID);
	// The user's machine starts and stops recording for the AI agent of that name (nothing on a
	// proxy; a stop there answers an empty transcription for the id, for whoever waits on it).
	UFUNCTION(Client, Reliable)
	void Client_LocallyStartAiListen(const FString& AiAgent);
	UFUNCTION(Client, Reliable)
	void Client_LocallyStopAiListen(const FString& AiAgent, int64 InContextID);
	// The user's machine sends a sound file of its resources to the AI agent as a turn.
	UFUNCTION(Client, Reliable)
	void Client_LocallySendAiVoiceMessage(const FString& AiAgent, const FString& InResourceFileName, bool bWithTTS);
	// True when this machine must not do a result-producing step: the user is a proxy of another
	// peer (whose result, when the room shares results, reaches Callback), or nobody waits.
	bool RouteUserResult(const TCHAR* Kind, int64 InContextID, TFunction<void(TSharedPtr<FJsonObject>)> Callback);

	// Global relay: the component through which this player's client reaches server-owned objects.
	UVornicGlobalRpcCaller* GetGlobalRpcCaller() const { return GlobalRpcCaller; }
	// Keys pressed and released by any player, on the server (and standalone).
	static FVornicKeyEvent OnKeyPressed;
	static FVornicKeyEvent OnKeyReleased;
	UPROPERTY(Replicated)
	UVornicGlobalRpcCaller* GlobalRpcCaller = nullptr;
	// The node the user is attached to (also a document's "AttachViewerStart").
	UPROPERTY(ReplicatedUsing = OnRep_AttachedState)
	AVornicTransformNode* AttachedNode = nullptr;

private:

	UPROPERTY(ReplicatedUsing = OnRep_MultiPlayerNavigationModeOption)
	ENavigationMode MultiPlayerNavigationModeOption = ENavigationMode::eNone;
	UPROPERTY(ReplicatedUsing = OnRep_MultiPlayerNavMRModeOption)
	bool bMultiPlayerNavMRModeOption = false;
	UPROPERTY(ReplicatedUsing = OnRep_bInteractionEnabled)
	bool bInteractionEnabled = true;
	UPROPERTY(ReplicatedUsing = OnRep_bHubMenuEnabled)
	bool bHubMenuEnabled = true;
	UPROPERTY(ReplicatedUsing = OnRep_bMicEnabled)
	bool bMicEnabled = true;

	ENavigationMode NavigationMode = ENavigationMode::eNone;
	FVornicAttributes UserAttributes;
	// Raises the attribute event; a change event raised from inside a listener that changed nothing
	// is not passed on again (a listener writing the value it read would loop for ever).
	void BroadcastUserAttributesChanged(bool bChanged);
	int32 AttributeEventDepth = 0;
	bool bIsCollabProxy = false;
	bool bQuitRequested = false;
	void QuitNow();
	bool bHandTrackingEnabled = false;
	bool bJoinFinished = false;
	FDelegateHandle LoginHandle;
	// Removes this controller's binding from the login manager's event.
	void UnbindLogin();
	TOptional<FVornicViewerLoadingRequest> ViewerLoadingRequest;
	// The Escape key was released in the input frame being processed (its press already went back).
	bool bEscapeReleasedThisFrame = false;
	// The loading pawn of the learning login.
	TWeakObjectPtr<AVornicLoadingPawn> LessonAuthPawn;
	// Turns the engine's stereo drawing off when it is on.
	static void StopStereoRendering();
	TSharedPtr<FVornicRoomTextShare> RoomTextShare;
};
