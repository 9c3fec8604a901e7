/*
 * Keeps the viewer's colours, names, switches and pictures in step between Branding.ini, a
 * database record and a cloud service, and imports demo packages. Initialize loads the ini first;
 * InitBrandingDatabase then polls until the database opens or fails, and asks the cloud with the
 * stored code. An answer rewrites both the ini and the fields, while a failure reloads the ini or,
 * with an expired key, reverts to the defaults. Those paths end in ApplyBrandingProperties, which
 * broadcasts OnBrandingApplied. Pictures load through GameState, so disk files replace the
 * built-in ones only once InitGameState has stored it.
 */
#include "Managers/VornicVRBranding.h"

#include "CappedResponseBody.h"
#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "HttpModule.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "VornicZipInside.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicVRBranding, Log, All);

namespace VornicBrandingFile
{
	// The section must match the module and class name without its U prefix, because ReloadConfig
	// looks for this class's config properties under that name.
	const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicVRBranding");

	FString ColorText(const FColor& Color)
	{
		// This is the engine's text form of a colour, such as (R=243,G=194,B=78,A=255), which
		// ReloadConfig can parse back into an FColor.
		return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), Color.R, Color.G, Color.B, Color.A);
	}

	// One edit of the branding ini: reads the file when it exists so that every key stays, and on
	// Save writes it back and drops it from the config cache so the next reload reads the new text.
	class FBrandingIniWriter
	{
	public:
		explicit FBrandingIniWriter(const FString& InPath) : Path(InPath)
		{
			File.UserFilename = Path;
			if (FPaths::FileExists(Path))
			{
				File.Read(Path);
			}
		}

		void SetColor(const TCHAR* Key, const FColor& Color) { File.SetString(Section, Key, *ColorText(Color)); }
		void SetBool(const TCHAR* Key, bool bValue) { File.SetString(Section, Key, bValue ? TEXT("True") : TEXT("False")); }
		void SetText(const TCHAR* Key, const TCHAR* Value) { File.SetString(Section, Key, Value); }

		bool Save()
		{
			// FConfigFile skips the write of a file that is not marked dirty, so the flag is set
			// even when no value changed.
			File.Dirty = true;
			const bool bWritten = File.Write(Path);
			// The global config may be gone during shutdown; the file is written all the same.
			if (GConfig)
			{
				GConfig->UnloadFile(Path);
			}
			return bWritten;
		}

	private:
		FString Path;
		FConfigFile File;
	};

	// The defaults of the seven colours a cloud answer may carry, in the answer's order.
	struct FCloudColor
	{
		const TCHAR* Key;
		// Pointers to members let one loop serve all rows: this->*Slot.Field picks the branding
		// field to set, Colors.*Slot.Received the colour in the answer and Colors.*Slot.Present
		// the flag that says whether it came.
		FColor UVornicVRBranding::*Field;
		FColor FBrandingColors::*Received;
		bool FBrandingColors::*Present;
		FColor Default;
	};

	// The defaults repeat the values RevertBrandingColorsToDefault writes for the same keys, so
	// change both together. Otherwise a colour absent from the answer would differ from a reverted
	// one.
	const FCloudColor CloudColors[] = {
		{TEXT("BRANDED_MainBGColor"), &UVornicVRBranding::BRANDED_MainBGColor, &FBrandingColors::BackgroundColor,
			&FBrandingColors::bHasBackgroundColor, FColor(10, 11, 14, 255)},
		{TEXT("BRANDED_PanelsColor"), &UVornicVRBranding::BRANDED_PanelsColor, &FBrandingColors::PanelsColor,
			&FBrandingColors::bHasPanelsColor, FColor(16, 18, 23, 255)},
		{TEXT("BRANDED_InactiveTabColor"), &UVornicVRBranding::BRANDED_InactiveTabColor, &FBrandingColors::InactiveColor,
			&FBrandingColors::bHasInactiveColor, FColor(21, 23, 28, 255)},
		{TEXT("BRANDED_MainColor"), &UVornicVRBranding::BRANDED_MainColor, &FBrandingColors::PrimaryColor,
			&FBrandingColors::bHasPrimaryColor, FColor(243, 194, 78, 255)},
		{TEXT("BRANDED_FontColor"), &UVornicVRBranding::BRANDED_FontColor, &FBrandingColors::SecondaryColor,
			&FBrandingColors::bHasSecondaryColor, FColor(244, 245, 247, 255)},
		{TEXT("BRANDED_DarkButtonsColor"), &UVornicVRBranding::BRANDED_DarkButtonsColor, &FBrandingColors::ButtonsColor,
			&FBrandingColors::bHasButtonsColor, FColor(21, 23, 28, 255)},
		{TEXT("BRANDED_PanelsTitleBackgroundColor"), &UVornicVRBranding::BRANDED_PanelsTitleBackgroundColor,
			&FBrandingColors::PanelsTitleBgColor, &FBrandingColors::bHasPanelsTitleBgColor, FColor(19, 21, 26, 255)},
	};

	// An expiry text as a date; an unreadable one is the earliest date, so it counts as expired.
	FDateTime ParseExpiry(const FString& Text)
	{
		FDateTime Date;
		if (FDateTime::ParseIso8601(*Text, Date) || FDateTime::Parse(Text, Date))
		{
			// The time of day is dropped, so a text for 18:30 gives midnight of that day and can
			// be compared with today's date.
			return Date.GetDate();
		}
		return FDateTime::MinValue();
	}
}

UVornicVRBranding::UVornicVRBranding()
{
	BRANDED_CompanyName = FText::FromString(TEXT("Vornic"));
	BRANDED_ApplicationName = FText::FromString(TEXT("Vornic VR Viewer"));
	// The class default object loads no textures and keeps its picture fields as they are; only
	// real instances pull in the assets.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		Vornic_VRPackageThumb = LoadObject<UTexture2D>(nullptr,
			TEXT("Texture2D'/Game/VornicGUI/UserPortal/Textures/VRpackage_default.VRpackage_default'"), nullptr, LOAD_NoWarn);
		Vornic_VRCatalogThumb = LoadObject<UTexture2D>(nullptr,
			TEXT("Texture2D'/Game/VornicGUI/UserPortal/Textures/VRCatalog_default.VRCatalog_default'"), nullptr, LOAD_NoWarn);
		Vornic_PlusItem = LoadObject<UTexture2D>(nullptr, TEXT("Texture2D'/Game/VornicGUI/UserPortal/Textures/Add_model2.Add_model2'"),
			nullptr, LOAD_NoWarn);
		Vornic_Logo = LoadObject<UTexture2D>(nullptr, TEXT("Texture2D'/Game/VornicGUI/UserPortal/NewPortalUI/Texture/Logo.Logo'"), nullptr,
			LOAD_NoWarn);
		Vornic_LoadingIcon = Vornic_Logo;
	}
	// The Vornic_ pictures stay as the built-in set that DeleteBranding returns to; the BRANDED_
	// ones start equal to them and may be replaced from disk later.
	BRANDED_VRPackageThumb = Vornic_VRPackageThumb;
	BRANDED_VRCatalogThumb = Vornic_VRCatalogThumb;
	BRANDED_PlusItem = Vornic_PlusItem;
	BRANDED_Logo = Vornic_Logo;
	BRANDED_LoadingIcon = Vornic_LoadingIcon;
}

void UVornicVRBranding::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	GetBrandingDataDir();
	// The local values are in force before the cloud is asked, so the viewer has branding even if
	// the database or the service never answers.
	ReloadBrandingConfig();
	InitBrandingDatabase();
	UE_LOG(LogVornicVRBranding, Log, TEXT("Branding initialized"));
}

void UVornicVRBranding::Deinitialize()
{
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		// Cancels a retry of InitBrandingDatabase that may still be pending.
		GameInstance->GetTimerManager().ClearTimer(DatabaseWait);
	}
	UE_LOG(LogVornicVRBranding, Log, TEXT("Branding deinitialized"));
	Super::Deinitialize();
}

FString UVornicVRBranding::GetBrandingDataDir()
{
	// The folder is looked up once and then kept; InitGameState refreshes it. GetBrandingIniPath
	// asks the paths manager on each call instead.
	if (BrandingDataDir.IsEmpty())
	{
		BrandingDataDir = FVornicPathsManager::Get()->GetDataDirectory();
	}
	return BrandingDataDir;
}

FString UVornicVRBranding::GetBrandingIniPath()
{
	const FString Path = FPaths::Combine(FVornicPathsManager::Get()->GetDataDirectory(), TEXT("Branding.ini"));
	const FString Shipped = FPaths::Combine(FPaths::ProjectConfigDir(), TEXT("Branding.ini"));
	// The shipped ini is only a seed: it is copied when the data folder has none, so later edits
	// and cloud values are not overwritten at the next start.
	if (!FPaths::FileExists(Path) && FPaths::FileExists(Shipped))
	{
		IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
		IFileManager::Get().Copy(*Path, *Shipped, true, false);
	}
	return Path;
}

void UVornicVRBranding::ReloadBrandingConfig()
{
	const FString Path = GetBrandingIniPath();
	if (GConfig)
	{
		// A file edited since it was cached is read again.
		GConfig->UnloadFile(Path);
		if (FPaths::FileExists(Path))
		{
			ReloadConfig(nullptr, *Path);
		}
	}
	// Runs even when no ini was found; the fields then keep what they hold and listeners are still
	// notified.
	ApplyBrandingProperties();
}

// Called again by its own one-shot timer every 0.1 seconds while the database is not open yet. It
// gives up, without asking the cloud, when the open has failed, when there is no game instance to
// hold the timer or when no branding record is stored.
void UVornicVRBranding::InitBrandingDatabase()
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!Database->IsDBInitialized())
	{
		UGameInstance* GameInstance = GetGameInstance();
		if (Database->HasOpenFailed() || GameInstance == nullptr)
		{
			return;
		}
		GameInstance->GetTimerManager().SetTimer(DatabaseWait, FTimerDelegate::CreateUObject(this, &UVornicVRBranding::InitBrandingDatabase),
			0.1f, false);
		return;
	}
	FString OrgCode;
	FString ExpiryDate;
	if (!Database->GetBrandingData(OrgCode, ExpiryDate))
	{
		return;
	}
	// Whole days are compared, so a key that expires on the 10th still counts on the 10th and is
	// expired from the 11th. The flag must be set before the request, because an empty code makes
	// GetCloudBrandingData fail at once and the failure handler reads it.
	bBrandingKeyExpired = VornicBrandingFile::ParseExpiry(ExpiryDate) < FDateTime::Now().GetDate();
	GetCloudBrandingData(OrgCode);
}

void UVornicVRBranding::InitGameState(AVornicViewerGameState* InGameState)
{
	// Stored before the pictures are fetched, because LoadBrandingImage reaches the texture loader
	// through it and would otherwise return the fallbacks.
	GameState = InGameState;
	BrandingDataDir = FVornicPathsManager::Get()->GetDataDirectory();
	if (GameState != nullptr)
	{
		BRANDED_Logo = GetLogoImage();
		BRANDED_VRCatalogThumb = GetCatalogThumb();
		BRANDED_VRPackageThumb = GetVRPackageThumb();
		BRANDED_LoadingIcon = GetLoadingIcon();
		BRANDED_PlusItem = GetPlusItemIcon();
		OnBrandingTexturesLoaded.Broadcast();
	}
	CopyDemoModels();
}

// Returns the fallback when there is no game state, data object, file or readable picture. The
// getters below pass the current BRANDED_ picture as fallback, so a missing file keeps what is
// shown and does not reset it to the built-in one.
UTexture2D* UVornicVRBranding::LoadBrandingImage(const TCHAR* FileName, UTexture2D* Fallback)
{
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Data == nullptr)
	{
		return Fallback;
	}
	const FString Path = FPaths::ConvertRelativePathToFull(FPaths::Combine(GetBrandingDataDir(), FileName));
	if (!FPaths::FileExists(Path))
	{
		return Fallback;
	}
	UTexture2D* Texture = Data->LoadTextureFromFile(Path, false, false, false);
	if (Texture == nullptr)
	{
		return Fallback;
	}
	Texture->CompressionSettings = TC_EditorIcon;
	Texture->LODGroup = TEXTUREGROUP_UI;
	return Texture;
}

UTexture2D* UVornicVRBranding::GetLogoImage() { return LoadBrandingImage(TEXT("Logo.png"), BRANDED_Logo); }
UTexture2D* UVornicVRBranding::GetCatalogThumb() { return LoadBrandingImage(TEXT("VRCatalog.jpg"), BRANDED_VRCatalogThumb); }
UTexture2D* UVornicVRBranding::GetVRPackageThumb() { return LoadBrandingImage(TEXT("VRPackage.jpg"), BRANDED_VRPackageThumb); }
UTexture2D* UVornicVRBranding::GetLoadingIcon() { return LoadBrandingImage(TEXT("Logo.png"), BRANDED_LoadingIcon); }
UTexture2D* UVornicVRBranding::GetPlusItemIcon() { return LoadBrandingImage(TEXT("addItem.jpg"), BRANDED_PlusItem); }

// Cloud branding ------------------------------------------------------------------------------------

FString UVornicVRBranding::NormalizeBrandingCode(const FString& Code)
{
	// Keeps digits only, turning Arabic-Indic and Extended Arabic-Indic ones into ASCII: 0x0663
	// gives 3 because 0x0663 - 0x0660 is 3, and 0x06F5 gives 5. Everything else is dropped, so "AB
	// 12-3" becomes "123" and a text without digits becomes empty.
	FString Digits;
	for (const TCHAR Char : Code)
	{
		if (Char >= TEXT('0') && Char <= TEXT('9'))
		{
			Digits.AppendChar(Char);
		}
		else if (Char >= 0x0660 && Char <= 0x0669)
		{
			Digits.AppendChar(TCHAR(TEXT('0') + (Char - 0x0660)));
		}
		else if (Char >= 0x06F0 && Char <= 0x06F9)
		{
			Digits.AppendChar(TCHAR(TEXT('0') + (Char - 0x06F0)));
		}
	}
	return Digits;
}

void UVornicVRBranding::GetCloudBrandingData(const FString& Code)
{
	const FString Digits = NormalizeBrandingCode(Code);
	if (Digits.IsEmpty())
	{
		// Nothing to ask for: the service would read the missing number as organisation 0.
		OnGetCloudDataFailed(TEXT("E_000001"));
		return;
	}
	TSharedPtr<FGetBrandingData> Command = MakeShared<FGetBrandingData>();
	Command->org_code = Digits;
	Command->OnSuccess.BindUObject(this, &UVornicVRBranding::OnGetCloudDataSuccess);
	// The weak lambda is not run once this object is gone, which makes the captured this usable.
	Command->OnFailure.BindWeakLambda(this, [this](const FString& ErrorCode) { OnGetCloudDataFailed(ErrorCode); });
	FVornicRestManager::Get().GetBrandingData(Command);
}

void UVornicVRBranding::OnGetCloudDataSuccess(bool bCollaboration, bool bCatalogs, bool bVornicModels, const FString& KeyExpirationDate,
	const FString& OrgCode, FBrandingColors Colors, const FString& LogoUrl)
{
	using namespace VornicBrandingFile;
	// The code and expiry from the answer replace the stored ones, so the next start asks with
	// this code and judges this date.
	FVornicDatabaseManager::Get()->SetBrandingData(OrgCode, KeyExpirationDate);
	const FString Path = GetBrandingIniPath();
	if (!LogoUrl.IsEmpty())
	{
		// Only starts the download; the logo arrives later and its handler applies the branding a
		// second time.
		DownloadBrandingLogo(LogoUrl);
	}
	FBrandingIniWriter Writer(Path);
	for (const FCloudColor& Slot : CloudColors)
	{
		// Colours missing from the answer are written as defaults, so a colour from an earlier
		// branding does not linger in the ini.
		Writer.SetColor(Slot.Key, Colors.*Slot.Present ? Colors.*Slot.Received : Slot.Default);
	}
	Writer.SetBool(TEXT("BRANDED_EnableVornicModels"), bVornicModels);
	Writer.SetBool(TEXT("BRANDED_EnableCollaboration"), bCollaboration);
	Writer.SetBool(TEXT("BRANDED_EnableCatalogs"), bCatalogs);
	Writer.Save();
	for (const FCloudColor& Slot : CloudColors)
	{
		// The fields get the same values as the file, which spares a reload here and leaves both
		// in agreement for the next one.
		this->*Slot.Field = Colors.*Slot.Present ? Colors.*Slot.Received : Slot.Default;
	}
	BRANDED_EnableVornicModels = bVornicModels;
	BRANDED_EnableCollaboration = bCollaboration;
	BRANDED_EnableCatalogs = bCatalogs;
	ApplyBrandingProperties();
	bIsInitialized = true;
}

// Reached from a failed request and directly from GetCloudBrandingData when the code holds no
// digits. An unexpired key keeps the last saved branding, so being offline does not lose it.
void UVornicVRBranding::OnGetCloudDataFailed(const FString& ErrorCode)
{
	OnBrandingFetchFailed.Broadcast(ErrorCode);
	if (bBrandingKeyExpired)
	{
		// Passing true leaves the database record alone, so a later start can ask the service
		// again with the same code.
		DeleteBranding(true);
	}
	else
	{
		ReloadBrandingConfig();
	}
	bIsInitialized = true;
}

void UVornicVRBranding::DeleteBranding(bool bKeepRecord)
{
	if (!bKeepRecord)
	{
		FVornicDatabaseManager::Get()->RemoveBranding();
	}
	// The file and the fields must be reset before the revert below. That call ends in
	// ApplyBrandingProperties, which reads Logo.png again if it exists and otherwise keeps the
	// current BRANDED_Logo.
	IFileManager::Get().Delete(*FPaths::Combine(GetBrandingDataDir(), TEXT("Logo.png")), false, true, true);
	BRANDED_VRPackageThumb = Vornic_VRPackageThumb;
	BRANDED_VRCatalogThumb = Vornic_VRCatalogThumb;
	BRANDED_PlusItem = Vornic_PlusItem;
	BRANDED_Logo = Vornic_Logo;
	BRANDED_LoadingIcon = Vornic_LoadingIcon;
	RevertBrandingColorsToDefault();
}

void UVornicVRBranding::RevertBrandingColorsToDefault()
{
	// Changes the file only; the fields follow through ReloadBrandingConfig at the end, so Save
	// has to come before it. Keys not listed here keep their values.
	VornicBrandingFile::FBrandingIniWriter Writer(GetBrandingIniPath());
	Writer.SetColor(TEXT("BRANDED_MainBGColor"), FColor(10, 11, 14, 255));
	Writer.SetColor(TEXT("BRANDED_PanelsColor"), FColor(16, 18, 23, 255));
	Writer.SetColor(TEXT("BRANDED_InactiveTabColor"), FColor(21, 23, 28, 255));
	Writer.SetColor(TEXT("BRANDED_MainColor"), FColor(243, 194, 78, 255));
	Writer.SetColor(TEXT("BRANDED_FontColor"), FColor(244, 245, 247, 255));
	Writer.SetColor(TEXT("BRANDED_DarkButtonsColor"), FColor(21, 23, 28, 255));
	Writer.SetColor(TEXT("BRANDED_PanelsTitleBackgroundColor"), FColor(19, 21, 26, 255));
	Writer.SetColor(TEXT("BRANDED_ValidColor"), FColor(70, 201, 138, 255));
	Writer.SetColor(TEXT("BRANDED_InvalidColor"), FColor(255, 122, 122, 255));
	Writer.SetColor(TEXT("BRANDED_VRAccentColor"), FColor(110, 168, 255, 255));
	// The sample-models colour is written under its field's own key, so that a revert resets it.
	Writer.SetColor(TEXT("BRANDED_PublicModelsColor"), FColor(18, 20, 25, 255));
	Writer.SetText(TEXT("BRANDED_CompanyName"), TEXT("Vornic"));
	Writer.SetText(TEXT("BRANDED_ApplicationName"), TEXT("Vornic VR Viewer"));
	Writer.SetBool(TEXT("BRANDED_bVornicExe"), true);
	Writer.SetBool(TEXT("BRANDED_bVornicCloud"), true);
	Writer.SetBool(TEXT("BRANDED_bShowHelp"), true);
	Writer.SetBool(TEXT("BRANDED_EnableCatalogs"), true);
	Writer.SetBool(TEXT("BRANDED_EnableCollaboration"), true);
	Writer.SetBool(TEXT("BRANDED_EnableVornicModels"), true);
	Writer.Save();
	ReloadBrandingConfig();
}

void UVornicVRBranding::ApplyBrandingProperties()
{
	MAIN_COLOR = FLinearColor(BRANDED_MainColor);
	BACKGROUND_MAIN_COLOR = FLinearColor(FColor(10, 11, 14));
	PANELS_COLOR = FLinearColor(FColor(16, 18, 23));
	SECONDARY_COLOR = FLinearColor(FColor(244, 245, 247));
	INACTIVE_COLOR = FLinearColor(FColor(21, 23, 28));
	BUTTONS_COLOR = FLinearColor(FColor(21, 23, 28));
	PANELS_TITLE_BG_COLOR = FLinearColor(FColor(19, 21, 26));
	VORNIC_MODELS_COLOR = FLinearColor(FColor(18, 20, 25));
	ERROR_COLOR = FLinearColor(FColor(255, 122, 122));
	ACTIVE_COLOR = FLinearColor(FColor(70, 201, 138));
	VR_ACCENT_COLOR = FLinearColor(FColor(110, 168, 255));

	UWorld* World = GetGameInstance() ? GetGameInstance()->GetWorld() : nullptr;
	// Pictures are refreshed only in a world whose game state is the viewer's; before that the
	// current ones stay and only the colours are set.
	if (World != nullptr && Cast<AVornicViewerGameState>(World->GetGameState()) != nullptr)
	{
		BRANDED_Logo = GetLogoImage();
		BRANDED_VRCatalogThumb = GetCatalogThumb();
		BRANDED_VRPackageThumb = GetVRPackageThumb();
		BRANDED_LoadingIcon = GetLoadingIcon();
		BRANDED_PlusItem = GetPlusItemIcon();
	}
	OnBrandingApplied.Broadcast();
}

void UVornicVRBranding::DownloadBrandingLogo(const FString& Url)
{
	// Trims the ends and escapes inner spaces, so " my logo.png " becomes "my%20logo.png"; other
	// characters pass unchanged.
	const FString Address = Url.TrimStartAndEnd().Replace(TEXT(" "), TEXT("%20"));
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("GET"));
	Request->SetURL(Address);
	// The request can outlive this subsystem, so the handler holds it weakly and returns when it
	// is gone. The shared Received is captured as well, which keeps the collected bytes alive
	// until the handler has read them.
	TWeakObjectPtr<UVornicVRBranding> WeakThis(this);
	// A logo larger than a logo may be stops arriving there and is not taken.
	const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Received = FCappedResponseBody::Attach(*Request, FCappedResponseBody::GetPictureBytes());
	Request->OnProcessRequestComplete().BindLambda([WeakThis, Received](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
		UVornicVRBranding* Self = WeakThis.Get();
		if (Self == nullptr || !bConnected || !Response.IsValid())
		{
			return;
		}
		const int32 Code = Response->GetResponseCode();
		const TArray<uint8> Body = Received->GetBytes();
		// Any failure here, including bytes that are no known picture, leaves the current logo
		// texture as it is.
		if (Code < 200 || Code > 206 || Body.Num() == 0 || !Self->SaveLogoAsPng(Body))
		{
			return;
		}
		// Before InitGameState has run, this returns the current logo; the saved file is then
		// picked up when InitGameState loads the pictures.
		Self->BRANDED_Logo = Self->GetLogoImage();
		Self->ApplyBrandingProperties();
		if (Self->GameState != nullptr)
		{
			Self->OnBrandingTexturesLoaded.Broadcast();
		}
	});
	Request->ProcessRequest();
}

// Stores the picture as Logo.png whatever its format was, since that is the name GetLogoImage and
// GetLoadingIcon read. PNG bytes are written as they came; other formats are decoded to 8-bit BGRA
// and encoded again. The format is detected from the bytes, not from the address.
bool UVornicVRBranding::SaveLogoAsPng(const TArray<uint8>& Bytes)
{
	if (Bytes.Num() == 0 || Bytes.Num() > FCappedResponseBody::GetPictureBytes())
	{
		return false;
	}
	IImageWrapperModule& Module = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	const EImageFormat Format = Module.DetectImageFormat(Bytes.GetData(), Bytes.Num());
	if (Format == EImageFormat::Invalid)
	{
		return false;
	}
	const FString Path = FPaths::Combine(GetBrandingDataDir(), TEXT("Logo.png"));
	if (Format == EImageFormat::PNG)
	{
		return FFileHelper::SaveArrayToFile(Bytes, *Path);
	}
	TSharedPtr<IImageWrapper> Source = Module.CreateImageWrapper(Format);
	TArray<uint8> Raw;
	if (!Source.IsValid() || !Source->SetCompressed(Bytes.GetData(), Bytes.Num()) || !Source->GetRaw(ERGBFormat::BGRA, 8, Raw))
	{
		return false;
	}
	TSharedPtr<IImageWrapper> Png = Module.CreateImageWrapper(EImageFormat::PNG);
	if (!Png.IsValid() || !Png->SetRaw(Raw.GetData(), Raw.Num(), Source->GetWidth(), Source->GetHeight(), ERGBFormat::BGRA, 8))
	{
		return false;
	}
	const TArray64<uint8> Encoded = Png->GetCompressed();
	if (Encoded.Num() == 0)
	{
		return false;
	}
	// The encoder returns a 64-bit array, while the rest of this method works with the 32-bit one,
	// hence the copy.
	const TArray<uint8> Out(Encoded.GetData(), int32(Encoded.Num()));
	return FFileHelper::SaveArrayToFile(Out, *Path);
}

// Demo packages --------------------------------------------------------------------------------------

void UVornicVRBranding::CopyDemoModels()
{
	// Imports each package in the drop folder in a fixed order: metadata first, since its GUID
	// names the target folder, then unpacking, then the pictures, which are read from the unpacked
	// folder, and last the database item. A package that fails one of the first two steps stays
	// and is tried again at the next InitGameState.
	const FString Root = FVornicVRPackageManager::Get().GetDataDirectory();
	const FString DropFolder = FPaths::Combine(Root, TEXT("LocalPackages"));
	IFileManager& Files = IFileManager::Get();
	if (!Files.DirectoryExists(*DropFolder))
	{
		return;
	}
	TArray<FString> Names;
	Files.FindFiles(Names, *(DropFolder / TEXT("*.vrpackage")), true, false);
	for (const FString& Name : Names)
	{
		// FindFiles returns bare file names, so the folder has to be put in front again.
		const FString Path = DropFolder / Name;
		TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
		// The GUID names a folder of the library: only a plain name is taken.
		if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(Path, Meta) || !Meta.IsValid() ||
			!UVornicContentManager::IsPlainName(Meta->Guid))
		{
			UE_LOG(LogVornicVRBranding, Warning, TEXT("Demo package %s has no readable metadata; it is left in place."), *Name);
			continue;
		}
		if (!FVornicZipInside::Extract(Path, Root / TEXT("Packages") / Meta->Guid))
		{
			UE_LOG(LogVornicVRBranding, Warning, TEXT("Demo package %s could not be unpacked; it is left in place."), *Name);
			continue;
		}
		CopyDemoModelsImage(Meta);
		// These values override whatever the package's own metadata says, so the item is listed as
		// a demo package.
		Meta->ModelType = int32(EVRModelTypes::e_Package);
		Meta->Status = 1;
		Meta->Category = EModelCategory::eVORNIC_DEMO;
		Meta->bShowMain = true;
		FVornicDatabaseManager::Get()->AddVRItem(Meta, true);
		Files.Delete(*Path, false, true, true);
	}
	// Only imported packages leave; the folder goes once nothing else is in it.
	TArray<FString> Left;
	// Folders are listed too, so a leftover subfolder also keeps the drop folder from being
	// deleted.
	Files.FindFiles(Left, *(DropFolder / TEXT("*")), true, true);
	if (Left.Num() == 0)
	{
		Files.DeleteDirectory(*DropFolder, false, true);
	}
}

void UVornicVRBranding::CopyDemoModelsImage(const TSharedPtr<FVRPackageMetaData>& Meta)
{
	// Both texts become parts of file paths below, so neither may be anything but a plain name;
	// without an image id there is nothing to copy.
	if (!Meta.IsValid() || !UVornicContentManager::IsPlainName(Meta->Guid) || !UVornicContentManager::IsPlainName(Meta->ImageID))
	{
		return;
	}
	const FString Root = FVornicVRPackageManager::Get().GetDataDirectory();
	const FString Thumbs = Root / TEXT("Thumbs/");
	IFileManager& Files = IFileManager::Get();
	if (!Files.DirectoryExists(*Thumbs))
	{
		Files.MakeDirectory(*Thumbs, false);
	}
	const FString PackageFolder = Root / TEXT("Packages") / Meta->Guid;
	// The slash operator binds before the plus, so the extension is added to the finished path:
	// image id a1 gives a1.jpg inside the package folder. A .png is tried only when no .jpg
	// exists.
	FString Source = PackageFolder / Meta->ImageID + TEXT(".jpg");
	if (!FPaths::FileExists(Source))
	{
		Source = PackageFolder / Meta->ImageID + TEXT(".png");
		if (!FPaths::FileExists(Source))
		{
			return;
		}
	}
	// Thumbs already ends in a slash, which is why plain concatenation is enough here.
	const FString FullSize = Thumbs + Meta->ImageID + TEXT(".jpg");
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (Data != nullptr)
	{
		UVornicData::SaveTextureWithSize(Source, FVector2D(244, 137), Thumbs + TEXT("Thumbnail_") + Meta->ImageID + TEXT(".jpg"));
		if (UTexture2D* Texture = Data->LoadTextureFromFile(Source, false, false, false))
		{
			FVector2D Size(1280, 720);
			// Pictures within 1280 by 720 keep their size, so 800 by 600 is not enlarged, while
			// 1920 by 1080 is saved at 1280 by 720.
			if (Texture->GetSizeX() <= 1280 && Texture->GetSizeY() <= 720)
			{
				Size = FVector2D(Texture->GetSizeX(), Texture->GetSizeY());
			}
			UVornicData::SaveTextureWithSize(Source, Size, FullSize);
		}
	}
	if (FPaths::FileExists(FullSize))
	{
		// The resized picture goes back into the package folder as .jpg, replacing a larger
		// original there; a package that came with a .png gains a .jpg beside it.
		Files.Copy(*(PackageFolder / Meta->ImageID + TEXT(".jpg")), *FullSize, true, false);
	}
}
