// The QR scanner: takes the device camera's luminance frames, decodes them, reports each new code
// once (with a place in front of the viewer where it was seen) and shows the QR-detected screen.
#pragma once

#include "CoreMinimal.h"
#include "AndroidCamera2Types.h"
#include "Components/ActorComponent.h"
#include "QuircReader.h"
#include "Templates/SubclassOf.h"
#include "UObject/ObjectPtr.h"
#include "VornicQRDetectionComponent.generated.h"

class UAndroidCamera2Subsystem;
class UUserWidget;
class UVornicPortalQRDetected;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnQRCodeDetected, const TArray<FQRDetection>&, QRCodesDetected, const FTransform&, QRTrans);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicOnQRCodeDetected, const FString&, Message, const FTransform&, QRTrans);

UCLASS()
class VORNICRIZIZIRI_API UVornicQRDetectionComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicQRDetectionComponent();

	void BeginDestroy() override;
	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// The scanner, made on an actor of its own in the context's world when there is none.
	static UVornicQRDetectionComponent* GetInstance(const UObject* WorldContextObject);
	static UVornicQRDetectionComponent* CreateInstance(UWorld* World);
	static UVornicQRDetectionComponent* GetExistingInstance() { return Instance; }

	TArray<FQRDetection> GetQRCodesDetected() const { return QRCodesDetected; }
	void InitalizeControlData();
	bool InitializeCamera();
	void StartCapturing() {}
	// Stops the camera; the next scan reports a code again even when it is the same.
	void StopCapturing(bool bBackToMenu);
	void ShowUI(bool bShowText);
	void SetLocalPackageOnly(bool bLocalOnly);
	static bool IsPhoneScanner() { return false; }
	const FString& GetLastQRText() const { return LastQRText; }
	FVector2D GetLastScreenPosition() const { return LastScreenPosition; }

	UPROPERTY(BlueprintAssignable)
	FOnQRCodeDetected OnQRCodeDetected;

protected:
	UFUNCTION()
	void OnQRCodeDetectedFcn(const TArray<FQRDetection>& Codes, const FTransform& NewTrans);
	UFUNCTION()
	void OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& Granted);

	// The QR-detected screen, made on the first ShowUI and kept.
	UPROPERTY(Transient)
	TObjectPtr<UVornicPortalQRDetected> QRPanel;
	// The screen's class: the designer layout when it is present, else the screen's own.
	UPROPERTY()
	TSubclassOf<UUserWidget> QRDetectGUIClass;

public:
	UVornicPortalQRDetected* GetQRPanel() const { return QRPanel; }

private:
	// The headset main menu the screen is shown on, when there is one.
	class AVornicVRMainMenuGUIActor* MainMenuActor() const;
	void DecodeCurrentFrame();
	FTransform GetQRLocationFrom2DPosition(const FVector2D& Position, float Distance) const;
	UAndroidCamera2Subsystem* GetOrCreateAnd2CameraSystem();
	void OnAppWillEnterBackground();
	void OnAppHasEnteredForeground();

	static UVornicQRDetectionComponent* Instance;
	TWeakObjectPtr<UAndroidCamera2Subsystem> CachedCameraSubsystem;
	int32 FrameWidth = 0;
	int32 FrameHeight = 0;
	uint64 LastFrameId = 0;
	TArray<uint8> LumaBuffer;
	FString CameraId;
	EAndroidCamera2AEMode AEMode = EAndroidCamera2AEMode::OFF;
	EAndroidCamera2AFMode AFMode = EAndroidCamera2AFMode::OFF;
	EAndroidCamera2AWBMode AWBMode = EAndroidCamera2AWBMode::OFF;
	EAndroidCamera2ControlMode ControlMode = EAndroidCamera2ControlMode::OFF;
	EAndroidCamera2RotationMode RotMode = EAndroidCamera2RotationMode::R0;
	int32 previewWidth = 0;
	int32 previewHeight = 0;
	int32 targetFPS = 0;
	TArray<FQRDetection> QRCodesDetected;
	FVector2D LastScreenPosition = FVector2D::ZeroVector;
	FString LastQRText;
	bool bLocalPackageOnly = false;
	bool bShowQRText = false;
	bool bStoppedForBackground = false;
	FDelegateHandle WillEnterBackgroundHandle;
	FDelegateHandle HasEnteredForegroundHandle;
};
