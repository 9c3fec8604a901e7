// The viewer's game module and its process-wide defaults.
#include "System/VornicRIZiziriGlobals.h"

#include "Internationalization/StringTable.h"
#include "Math/Color.h"
#include "Modules/ModuleManager.h"

// The second argument has to match the module's own name, since the engine finds the module by it.
// FDefaultGameModuleImpl adds no start-up or shutdown work.
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, VornicRIZiziri, "VornicRIZiziri");

// An FName ignores case when compared but is otherwise matched whole, so the spaces around the
// colon belong to the value.
const FName HMDTYPE_SteamVR(TEXT("SteamVR/OpenXR : lighthouse"));
const FName HMDTYPE_SteamVR_Index(TEXT("SteamVR/OpenXR : knuckles"));
const FName HMDTYPE_SteamVR_Oculus(TEXT("SteamVR/OpenXR : oculus"));
const FName HMDTYPE_SteamVR_WindowsMixedReality(TEXT("SteamVR/OpenXR : holographic"));
const FName HMDTYPE_SteamVR_Pico(TEXT("SteamVR/OpenXR : pico"));
const FName HMDTYPE_Oculus(TEXT("OculusXRHMD"));
const FName HMDTYPE_OpenXR_Quest2(TEXT("Oculus Quest2"));
const FName HMDTYPE_OpenXR_Quest3(TEXT("Meta Quest 3"));
const FName HMDTYPE_OpenXR_QuestPro(TEXT("Meta Quest Pro"));
const FName HMDTYPE_OpenXR_RiftS(TEXT("Oculus Rift S"));
const FName HMDTYPE_MagicLeap(TEXT("MagicLeap"));
const FName HMDTYPE_GoogleVR(TEXT("FGoogleVRHMD"));
const FName HMDTYPE_WindowsMixedReality(TEXT("Windows Mixed Reality"));

// Each default is the linear form of an 8-bit sRGB colour.
FLinearColor BACKGROUND_MAIN_COLOR = FLinearColor(FColor(10, 11, 14));
FLinearColor PANELS_COLOR = FLinearColor(FColor(16, 18, 23));
FLinearColor INACTIVE_COLOR = FLinearColor(FColor(21, 23, 28));
// 243 becomes about 0.896 here, not 243 / 255 = 0.953, because the conversion undoes the sRGB
// curve.
FLinearColor MAIN_COLOR = FLinearColor(FColor(243, 194, 78));
FLinearColor SECONDARY_COLOR = FLinearColor(FColor(244, 245, 247));
FLinearColor BUTTONS_COLOR = FLinearColor(FColor(21, 23, 28));
FLinearColor PANELS_TITLE_BG_COLOR = FLinearColor(FColor(19, 21, 26));
FLinearColor VORNIC_MODELS_COLOR = FLinearColor(FColor(18, 20, 25));
FLinearColor ERROR_COLOR = FLinearColor(FColor(255, 122, 122));
FLinearColor ACTIVE_COLOR = FLinearColor(FColor(70, 201, 138));
// Starts equal to MAIN_COLOR but is its own variable, so changing one at run time leaves the other
// as it was.
FLinearColor WARNING_COLOR = FLinearColor(FColor(243, 194, 78));
FLinearColor VR_ACCENT_COLOR = FLinearColor(FColor(110, 168, 255));

// The package path stands before the dot and the asset name after it, so moving or renaming the
// string table means changing this text too.
const FName LOC_VornicStrings(TEXT("/Game/StringTables/NewStrings.NewStrings"));
const FName LOC_VornicServerStrings(TEXT("/Game/StringTables/ServerMessages.ServerMessages"));

