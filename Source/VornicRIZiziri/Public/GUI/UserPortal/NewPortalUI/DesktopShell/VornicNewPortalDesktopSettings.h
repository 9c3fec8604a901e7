// The settings window: general, account, devices, enterprise keys and user-interface pages; its changes leave as named settings and applied lists.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopSettings.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSettingsChanged, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsGeneralApplied, const FVornicNewPortalGeneralSettings&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsListApplied, const TArray<FVornicNewPortalKeyValue>&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopSettings : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Category 0 is General, 3 the user interface.
	void Open(int32 Category);
	void SetAccount(const FString& Name) { AccountName = Name; }
	void SetAccountEmail(const FString& Text) { AccountEmail = Text; }
	void SetAboutMe(const FString& Text) { AboutMe = Text; }
	void SetUserPhoto(UTexture2D* Texture) { UserPhoto = Texture; }
	void SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List) { Avatars = List; }
	void SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List) { LeftHands = List; }
	void SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List) { RightHands = List; }
	void SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Current) { Languages = Options; CurrentLanguage = Current; }
	void SetMicDevices(const TArray<FString>& Names, const FString& Current) { MicDevices = Names; CurrentMic = Current; }
	void SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings) { GeneralSettings = Settings; }
	// Kept for the settings field only; never written to a log or shown in the clear.
	void SetOpenAIKey(const FString& Key) { OpenAIKey = Key; }
	void SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& List) { PairedDevices = List; }
	void SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& List) { EnterpriseKeys = List; }
	void SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& List) { DeviceAttributes = List; }
	void NotifyPairSucceeded() { ++PairSucceededCount; }
	void SetSignedIn(bool bInSignedIn) { bSignedIn = bInSignedIn; }
	// The setting a control changed (raises OnSettingChanged).
	void ChangeSetting(const FString& Name, const FString& Value) { OnSettingChanged.Broadcast(Name, Value); }
	int32 GetCategory() const { return Category; }

	FVornicSettingsChanged OnSettingChanged;
	FVornicSettingsGeneralApplied OnGeneralSettingsApplied;
	FVornicSettingsListApplied OnEnterpriseKeysApplied;
	FVornicSettingsListApplied OnDeviceAttributesApplied;

	bool bCompactLayout = false;
	bool bSignedIn = false;
	FString AccountName;
	FString AccountEmail;
	FString AboutMe;
	UTexture2D* UserPhoto = nullptr;
	TArray<FVornicNewPortalAvatarOption> Avatars;
	TArray<FVornicNewPortalAvatarOption> LeftHands;
	TArray<FVornicNewPortalAvatarOption> RightHands;
	TArray<FVornicNewPortalLanguageOption> Languages;
	FString CurrentLanguage;
	TArray<FString> MicDevices;
	FString CurrentMic;
	FVornicNewPortalGeneralSettings GeneralSettings;
	TArray<FVornicNewPortalPairedDevice> PairedDevices;
	TArray<FVornicNewPortalKeyValue> EnterpriseKeys;
	TArray<FVornicNewPortalKeyValue> DeviceAttributes;
	int32 PairSucceededCount = 0;
	bool HasOpenAIKey() const { return !OpenAIKey.IsEmpty(); }

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 720.f; }
	void BuildContent() override;

private:
	FString OpenAIKey;
	int32 Category = 0;
	UPROPERTY(Transient)
	UTextBlock* PageText = nullptr;
};
