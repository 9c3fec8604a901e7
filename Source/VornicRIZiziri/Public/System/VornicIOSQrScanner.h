// The bridge to a native QR-code scanner. Only phone platforms have one; on desktops it reports
// itself unsupported and every operation does nothing (its callbacks are never called), so callers
// use the viewer's own camera scan instead.
#pragma once

#include "CoreMinimal.h"

// The texts handed to the native scanner.
struct FVornicIOSQrScannerTexts
{
	FString Title;
	FString Hint;
	// Shown when the application may not use the camera.
	FString NoCamera;
	FString Cancel;
	FString Accept;
};

namespace VornicIOSQrScanner
{
	inline bool IsSupported() { return false; }
	inline void Open(const FVornicIOSQrScannerTexts& /*Texts*/, TFunction<void(const FString&)> /*OnCode*/, TFunction<void()> /*OnCancel*/) {}
	inline void Close() {}
	inline void SetStatus(const FString& /*Text*/, bool /*bError*/) {}
	inline void ShowAccept(const FString& /*Text*/, TFunction<void()> /*OnAccept*/) {}
}
