// The viewer's branding: product and company names, feature switches, colours and images read
// from "Branding.ini" and image files in the data directory, refreshed from the web service when
// an organisation branding is registered, and the demo packages shipped with the viewer.
#pragma once

#include "CoreMinimal.h"
#include "Rest/VornicRestCommands.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "TimerManager.h"
#include "VornicVRBranding.generated.h"

class AVornicViewerGameState;
class UTexture2D;
struct FVRPackageMetaData;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicBrandingFetchFailed, const FString& /*ErrorCode*/);

UCLASS(Config = Branding)
class VORNICRIZIZIRI_API UVornicVRBranding : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UVornicVRBranding();

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Called when the viewer game state begins play: loads the branding images, then imports the
	// demo packages of the drop folder.
	void InitGameState(AVornicViewerGameState* InGameState);

	// The directory of the branding ini and images (the data directory once known).
	FString GetBrandingDataDir();
	// Rereads the config fields from the branding ini, then applies them.
	void ReloadBrandingConfig();
	// Asks for the organisation branding stored in the settings database, once it is open.
	void InitBrandingDatabase();

	// Branding images from files in the branding directory; each returns the current texture when
	// its file is missing or cannot be decoded.
	UTexture2D* GetLogoImage();
	UTexture2D* GetCatalogThumb();
	UTexture2D* GetVRPackageThumb();
	UTexture2D* GetLoadingIcon();
	UTexture2D* GetPlusItemIcon();

	// Cloud branding: the code's digits (Arabic-Indic ones too) are sent; the answer arrives through
	// the two callbacks.
	void GetCloudBrandingData(const FString& Code);
	void OnGetCloudDataSuccess(bool bCollaboration, bool bCatalogs, bool bVornicModels, const FString& KeyExpirationDate,
		const FString& OrgCode, FBrandingColors Colors, const FString& LogoUrl);
	void OnGetCloudDataFailed(const FString& ErrorCode);
	// Removes the organisation branding from this machine (the database record too unless kept).
	void DeleteBranding(bool bKeepRecord);
	// Writes the default branding into the ini and reloads it.
	void RevertBrandingColorsToDefault();
	// Pushes the branding into the colour globals and images and raises OnBrandingApplied.
	void ApplyBrandingProperties();
	// Fetches a logo image and stores it as "Logo.png".
	void DownloadBrandingLogo(const FString& Url);
	// Stores image bytes as "Logo.png" (converted to PNG when needed); true when the file was written.
	bool SaveLogoAsPng(const TArray<uint8>& Bytes);

	// Imports the demo packages of "LocalPackages" into the library, then removes the imported files.
	void CopyDemoModels();
	// Makes the thumbnail and full-size library images of one unpacked package.
	void CopyDemoModelsImage(const TSharedPtr<FVRPackageMetaData>& Meta);

	// The digits of a branding code: ASCII and (extended) Arabic-Indic digits as ASCII, the rest dropped.
	static FString NormalizeBrandingCode(const FString& Code);
	// Where the branding ini lives (the data directory), copied there from the project configuration
	// on first use.
	static FString GetBrandingIniPath();

	// Raised at the end of every ApplyBrandingProperties; the UI manager restyles its widgets.
	FSimpleMulticastDelegate OnBrandingApplied;
	// Raised when the branding images were loaded or a new logo was stored.
	FSimpleMulticastDelegate OnBrandingTexturesLoaded;
	// Raised with the service's error code when the cloud branding request fails.
	FVornicBrandingFetchFailed OnBrandingFetchFailed;

	UPROPERTY(Config)
	FColor BRANDED_MainBGColor = FColor(10, 11, 14, 255);
	UPROPERTY(Config)
	FColor BRANDED_PanelsColor = FColor(16, 18, 23, 255);
	UPROPERTY(Config)
	FColor BRANDED_InactiveTabColor = FColor(21, 23, 28, 255);
	UPROPERTY(Config)
	FColor BRANDED_MainColor = FColor(243, 194, 78, 255);
	UPROPERTY(Config)
	FColor BRANDED_FontColor = FColor(244, 245, 247, 255);
	UPROPERTY(Config)
	FColor BRANDED_DarkButtonsColor = FColor(21, 23, 28, 255);
	UPROPERTY(Config)
	FColor BRANDED_PanelsTitleBackgroundColor = FColor(19, 21, 26, 255);
	UPROPERTY(Config)
	FColor BRANDED_PublicModelsColor = FColor(18, 20, 25, 255);
	UPROPERTY(Config)
	FColor BRANDED_InvalidColor = FColor(255, 122, 122, 255);
	UPROPERTY(Config)
	FColor BRANDED_ValidColor = FColor(70, 201, 138, 255);
	UPROPERTY(Config)
	FColor BRANDED_VRAccentColor = FColor(110, 168, 255, 255);
	UPROPERTY(Config)
	bool BRANDED_EnableVornicModels = true;
	UPROPERTY(Config)
	bool BRANDED_EnableCatalogs = true;
	UPROPERTY(Config)
	bool BRANDED_EnableCollaboration = true;
	UPROPERTY(Config)
	bool BRANDED_bVornicCloud = true;
	UPROPERTY(Config)
	bool BRANDED_bVornicExe = true;
	UPROPERTY(Config)
	bool BRANDED_bShowHelp = true;
	UPROPERTY(Config)
	FText BRANDED_CompanyName;
	UPROPERTY(Config)
	FText BRANDED_ApplicationName;

	UPROPERTY()
	UTexture2D* BRANDED_VRPackageThumb = nullptr;
	UPROPERTY()
	UTexture2D* BRANDED_VRCatalogThumb = nullptr;
	UPROPERTY()
	UTexture2D* BRANDED_PlusItem = nullptr;
	UPROPERTY()
	UTexture2D* BRANDED_Logo = nullptr;
	UPROPERTY()
	UTexture2D* BRANDED_LoadingIcon = nullptr;
	UPROPERTY()
	UTexture2D* Vornic_VRPackageThumb = nullptr;
	UPROPERTY()
	UTexture2D* Vornic_VRCatalogThumb = nullptr;
	UPROPERTY()
	UTexture2D* Vornic_PlusItem = nullptr;
	UPROPERTY()
	UTexture2D* Vornic_Logo = nullptr;
	UPROPERTY()
	UTexture2D* Vornic_LoadingIcon = nullptr;

	// Set once the first cloud branding answer (success or failure) was handled.
	bool bIsInitialized = false;
	// Set when the stored branding's expiry date lies before today (or cannot be read).
	bool bBrandingKeyExpired = false;
	UPROPERTY()
	AVornicViewerGameState* GameState = nullptr;
	FString BrandingDataDir;

	// Logos larger than the network's picture cap (FCappedResponseBody::GetPictureBytes) are refused
	// before they are decoded.

private:
	UTexture2D* LoadBrandingImage(const TCHAR* FileName, UTexture2D* Fallback);
	FTimerHandle DatabaseWait;
};
