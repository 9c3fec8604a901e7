// The web browser widget of in-world panels: it holds the page it was handed, the scripts run in
// it, the objects bound into its pages and its raster scale. There is no HTML engine in this build:
// a page handed over as text counts as loaded at once, and scripts are kept, not run.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWebBrowser.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicWebBrowser : public UWidget
{
	GENERATED_BODY()

public:
	// Shows the page text; the page-loaded event follows (true).
	void LoadString(const FString& Contents, const FString& DummyURL);
	void ExecuteJavascript(const FString& Script);
	// Makes the object reachable from the page as window.ue.<name> (lower case).
	void BindUObject(const FString& Name, UObject* Object);
	UObject* GetBoundObject(const FString& Name) const;
	void SetRasterScale(float Scale);
	float GetRasterScale() const { return RasterScale; }

	// The page's opacity (0 to 255) at a point of the widget (0..1 across and down); unset when the
	// browser has no painted pixels there (this build paints none).
	TOptional<uint8> GetAlphaAt(const FVector2D& Uv) const { (void)Uv; return TOptional<uint8>(); }

	const FString& GetLoadedHtml() const { return LoadedHtml; }
	int32 GetNumLoads() const { return NumLoads; }
	const TArray<FString>& GetExecutedScripts() const { return ExecutedScripts; }

	// Raised when a page finished loading, with whether it loaded.
	TMulticastDelegate<void(bool)> OnPageLoaded;

private:
	FString LoadedHtml;
	int32 NumLoads = 0;
	TArray<FString> ExecutedScripts;
	TMap<FString, TWeakObjectPtr<UObject>> BoundObjects;
	float RasterScale = 1.f;
};
