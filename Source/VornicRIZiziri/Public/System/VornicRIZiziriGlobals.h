// Process-wide defaults of the viewer: head-mounted display names, the user interface's colour
// palette (overwritten by branding) and the string tables.
#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/NameTypes.h"

// Device names the XR system reports for the headset families the viewer tells apart.
extern VORNICRIZIZIRI_API const FName HMDTYPE_SteamVR;
extern VORNICRIZIZIRI_API const FName HMDTYPE_SteamVR_Index;
extern VORNICRIZIZIRI_API const FName HMDTYPE_SteamVR_Oculus;
extern VORNICRIZIZIRI_API const FName HMDTYPE_SteamVR_WindowsMixedReality;
extern VORNICRIZIZIRI_API const FName HMDTYPE_SteamVR_Pico;
extern VORNICRIZIZIRI_API const FName HMDTYPE_Oculus;
extern VORNICRIZIZIRI_API const FName HMDTYPE_OpenXR_Quest2;
extern VORNICRIZIZIRI_API const FName HMDTYPE_OpenXR_Quest3;
extern VORNICRIZIZIRI_API const FName HMDTYPE_OpenXR_QuestPro;
extern VORNICRIZIZIRI_API const FName HMDTYPE_OpenXR_RiftS;
extern VORNICRIZIZIRI_API const FName HMDTYPE_MagicLeap;
extern VORNICRIZIZIRI_API const FName HMDTYPE_GoogleVR;
extern VORNICRIZIZIRI_API const FName HMDTYPE_WindowsMixedReality;

// Colour defaults; widgets read them when they draw.
extern VORNICRIZIZIRI_API FLinearColor BACKGROUND_MAIN_COLOR;
extern VORNICRIZIZIRI_API FLinearColor PANELS_COLOR;
extern VORNICRIZIZIRI_API FLinearColor INACTIVE_COLOR;
extern VORNICRIZIZIRI_API FLinearColor MAIN_COLOR;
extern VORNICRIZIZIRI_API FLinearColor SECONDARY_COLOR;
extern VORNICRIZIZIRI_API FLinearColor BUTTONS_COLOR;
extern VORNICRIZIZIRI_API FLinearColor PANELS_TITLE_BG_COLOR;
extern VORNICRIZIZIRI_API FLinearColor VORNIC_MODELS_COLOR;
extern VORNICRIZIZIRI_API FLinearColor ERROR_COLOR;
extern VORNICRIZIZIRI_API FLinearColor ACTIVE_COLOR;
extern VORNICRIZIZIRI_API FLinearColor WARNING_COLOR;
extern VORNICRIZIZIRI_API FLinearColor VR_ACCENT_COLOR;

// String tables: the portal's texts and the web service's messages.
extern VORNICRIZIZIRI_API const FName LOC_VornicStrings;
extern VORNICRIZIZIRI_API const FName LOC_VornicServerStrings;

// The portal string table's text for Key, or Fallback when the key is missing.
VORNICRIZIZIRI_API FString VornicNewPortalLoc(const TCHAR* Key, const TCHAR* Fallback);
