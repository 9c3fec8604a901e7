/*
 * Works out the folder for the program's data once and hands it out as a string. Names from
 * Branding.ini replace the defaults first, since the path is built from them, and the platform
 * then decides the layout. GetDataDirectory initializes on demand, so callers need not call Init
 * before it.
 */
#include "Managers/VornicPathsManager.h"

#include "Logging/LogMacros.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "HAL/PlatformMisc.h"
#include "Misc/ConfinedPath.h"
#include "Templates/UniquePtr.h"

#include <pwd.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicPaths, Log, All);

namespace
{
FString HomeFolder()
{
	// The password entry belongs to the C library and may be overwritten by a later lookup, so its
	// text is copied at once. The result is empty when neither source names a home.
	FString Home = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
	if (Home.IsEmpty())
	{
		// Without HOME the password database names the user's home.
		if (const passwd* Entry = getpwuid(getuid()))
		{
			if (Entry->pw_dir)
			{
				Home = UTF8_TO_TCHAR(Entry->pw_dir);
			}
		}
	}
	return Home;
}
} // namespace

FVornicPathsManager* FVornicPathsManager::Get()
{
	static TUniquePtr<FVornicPathsManager> Instance(new FVornicPathsManager());
	return Instance.Get();
}

void FVornicPathsManager::Init()
{
	if (!bInitialized)
	{
		InitInternal();
	}
}

FString FVornicPathsManager::GetDataDirectory()
{
	if (!bInitialized)
	{
		InitInternal();
	}
	return DataDirectory;
}

void FVornicPathsManager::InitInternal()
{
	const FString BrandingIni = FPaths::Combine(FPaths::ProjectConfigDir(), TEXT("Branding.ini"));
	if (GConfig && FPaths::FileExists(BrandingIni))
	{
		static const TCHAR* const Section = TEXT("/Script/VornicRIZiziri.VornicVRBranding");
		auto ReadName = [&BrandingIni](const TCHAR* Key, FString& InOutName)
		{
			FString Value;
			if (!GConfig->GetString(Section, Key, Value, BrandingIni))
			{
				return;
			}
			// The name becomes a folder in the data path, so a value with path parts in it must
			// not get through.
			if (FConfinedPath::IsPlainName(Value))
			{
				InOutName = Value;
			}
			else
			{
				UE_LOG(LogVornicPaths, Warning, TEXT("Branding name %s is not a plain folder name; the default is kept."), Key);
			}
		};
		ReadName(TEXT("BRANDED_ApplicationName"), ApplicationName);
		ReadName(TEXT("BRANDED_CompanyName"), CompanyName);
	}

	if (FVornicHardwareManager::IsMacOS())
	{
		DataDirectory = FString::Printf(TEXT("%s/Library/Application Support/%s/%s/data/"), *HomeFolder(), *CompanyName, *ApplicationName);
	}
	else if (FVornicHardwareManager::IsLinux())
	{
		// With home /home/u, company C and application A this gives
		// /home/u/.local/share/C/A/data/.
		DataDirectory = FString::Printf(TEXT("%s/.local/share/%s/%s/data/"), *HomeFolder(), *CompanyName, *ApplicationName);
	}
	else if (FVornicHardwareManager::IsAndroid())
	{
		DataDirectory = FPaths::ProjectPersistentDownloadDir();
	}
	bInitialized = true;
}
