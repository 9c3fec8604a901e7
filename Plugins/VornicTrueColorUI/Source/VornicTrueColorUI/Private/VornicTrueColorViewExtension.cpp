/*
 * Tracks web page widgets and prepares them for the redraw after the tonemapper. Registered
 * belongs to the game thread: for each view family its live, visible entries become world-space
 * quads, which a render command moves into Items. Items belongs to the render thread, where the
 * tonemap subscription checks it and the draw reads it. A console command also writes the
 * registered render targets to disk.
 */
#include "VornicTrueColorViewExtension.h"

#include "Components/WidgetComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "PostProcess/PostProcessMaterialInputs.h"
#include "RenderingThread.h"
#include "SceneRendering.h"
#include "ScreenPass.h"
#include "TextureResource.h"
#include "VornicTrueColorUILog.h"

// Thread-safe counting is needed because render commands pin the extension while the game thread
// may release it.
TSharedPtr<FVornicTrueColorViewExtension, ESPMode::ThreadSafe> GVornicTrueColorViewExtension;
// Static, so widgets can register before the extension exists. Entries are weak and do not keep a
// component alive.
TArray<TWeakObjectPtr<UWidgetComponent>> FVornicTrueColorViewExtension::Registered;

TAutoConsoleVariable<int32> CVarVornicTrueColorUI(TEXT("r.Vornic.TrueColorUI"), 1,
	TEXT("0: off - registered web pages keep the in-scene, tonemapped look.\n")
		TEXT("1: registered web pages are drawn again after the tonemapper with the exact bytes of their render target (default).\n")
			TEXT("Toggle at runtime to compare the two."),
	ECVF_RenderThreadSafe);

TAutoConsoleVariable<int32> CVarVornicTrueColorUIDebug(TEXT("r.Vornic.TrueColorUI.Debug"), 0,
	TEXT("Diagnostics for the after-tonemap pass:\n")
		TEXT("0: normal (default).\n")
			TEXT("1: no depth test - the widget is drawn even where the scene depth says it is hidden.\n")
				TEXT("2: every pixel the pass rasterises is painted magenta, before any test (shows where the quads land).\n")
					TEXT("3: each view is filled with magenta, the quads ignored (shows whether the pass output reaches the screen at all)."),
	ECVF_RenderThreadSafe);

namespace VornicTrueColorViewExtensionLocal
{
	FAutoConsoleCommand DumpCommand(TEXT("Vornic.TrueColorUI.Dump"),
		TEXT("Writes every registered web page widget's render target to Saved/TrueColorUI as PNG, bytes as stored."),
		FConsoleCommandDelegate::CreateStatic(&FVornicTrueColorViewExtension::DumpRenderTargets));

	// An actor's name as a file name: only letters, digits, '_', '-' and '.', never "..".
	FString PlainFileName(const FString& Name)
	{
		FString Out;
		for (const TCHAR C : Name)
		{
			const bool bPlain = (C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z')) || (C >= TEXT('0') && C <= TEXT('9')) || C == TEXT('_')
				|| C == TEXT('-') || C == TEXT('.');
			Out.AppendChar(bPlain ? C : TEXT('_'));
		}
		// Repeats because a replacement ends in a dot that can meet the next one: "..." becomes
		// "_..", then "__.".
		while (Out.Contains(TEXT("..")))
		{
			Out.ReplaceInline(TEXT(".."), TEXT("_."));
		}
		return Out.IsEmpty() ? FString(TEXT("NoOwner")) : Out;
	}

	// What the renderer draws of a scene component: in a world, visible, its owner not hidden.
	bool ShouldRender(const USceneComponent& Component)
	{
		// A component without an owner is judged by its own visibility alone.
		const AActor* Owner = Component.GetOwner();
		return Component.GetWorld() != nullptr && Component.IsVisible() && (Owner == nullptr || !Owner->IsHidden());
	}
}

bool FVornicTrueColorViewExtension::ReadStoredBytes(const UTextureRenderTarget2D& Target, TArray<FColor>& OutBytes)
{
	// 8-bit BGRA as the target stores them: an sRGB target's encoded bytes, a linear one's values.
	OutBytes.Reset();
	// The pixels arrive as linear colours. ToFColor applies the sRGB curve again for an sRGB
	// target and only scales for a linear one: 0.5 becomes about 188 in the first case and about
	// 128 in the second.
	const TArray<FLinearColor>& Pixels = Target.GetPixels();
	if (Pixels.Num() == 0)
	{
		return false;
	}
	const bool bSRGB = Target.IsSRGB();
	OutBytes.Reserve(Pixels.Num());
	for (const FLinearColor& Pixel : Pixels)
	{
		OutBytes.Add(Pixel.ToFColor(bSRGB));
	}
	return true;
}

FVornicTrueColorViewExtension::FVornicTrueColorViewExtension(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister) {}

FVornicTrueColorViewExtension::~FVornicTrueColorViewExtension() = default;

void FVornicTrueColorViewExtension::RegisterWidget(UWidgetComponent* Component)
{
	if (Component == nullptr)
	{
		return;
	}
	const TWeakObjectPtr<UWidgetComponent> Weak(Component);
	// A second registration is dropped, otherwise the same page would be drawn and dumped twice.
	for (const TWeakObjectPtr<UWidgetComponent>& Entry : Registered)
	{
		if (Entry == Weak)
		{
			return;
		}
	}
	Registered.Add(Weak);
}

TArray<FVornicTrueColorQuad> FVornicTrueColorViewExtension::BuildQuads(const UWidgetComponent& Component, int32 TargetWidth, int32 TargetHeight)
{
	TArray<FVornicTrueColorQuad> Quads;
	const FTransform& ToWorld = Component.GetComponentTransform();
	const double W = double(TargetWidth);
	const double H = double(TargetHeight);
	const FVector2D Pivot = Component.GetPivot();
	if (Component.GetGeometryMode() != EWidgetGeometryMode::Cylinder)
	{
		FVornicTrueColorQuad& Quad = Quads.AddDefaulted_GetRef();
		// One local unit per target pixel, with Y falling to the right and Z falling downwards. At
		// 800 x 600 and pivot (0.5, 0.5) the top left corner is (0, 400, 300), and the two axes
		// lead to (0, -400, -300).
		Quad.Origin = ToWorld.TransformPosition(FVector(0.0, Pivot.X * W, Pivot.Y * H));
		// TransformVector applies rotation and scale but no translation, as an edge needs; the
		// origin above takes the full transform.
		Quad.AxisU = ToWorld.TransformVector(FVector(0.0, -W, 0.0));
		Quad.AxisV = ToWorld.TransformVector(FVector(0.0, 0.0, -H));
		Quad.UVMin = FVector2f(0.f, 0.f);
		Quad.UVMax = FVector2f(1.f, 1.f);
		return Quads;
	}
	return BuildQuadsForArc(ToWorld, Pivot, Component.GetCylinderArcAngle(), TargetWidth, TargetHeight);
}

// Approximates a cylinder arc with flat strips of equal angle, left to right, each showing its own
// share of the page's width.
TArray<FVornicTrueColorQuad> FVornicTrueColorViewExtension::BuildQuadsForArc(const FTransform& ToWorld, const FVector2D& Pivot, float ArcDegrees, int32 TargetWidth,
	int32 TargetHeight)
{
	TArray<FVornicTrueColorQuad> Quads;
	const double W = double(TargetWidth);
	const double H = double(TargetHeight);
	const double Arc = double(ArcDegrees) * 0.017453292519943295;
	// Written as a negation so that NaN is refused too. A tiny arc would make the radius below
	// explode; the empty list makes the caller skip the widget.
	if (!(Arc > 9.999999747378752e-05))
	{
		return Quads;
	}
	// Segments grow with the arc: pi (in single precision) gives 31, at least 4 and at most 32.
	const int32 Segments = FMath::Clamp(int32(Arc / 3.1415927410125732 * 28.0 + 4.0), 4, MaxQuadsPerPass);
	// The arc's length equals the page width, so the page is bent, not stretched. For W = 1000 and
	// 180 degrees the radius is about 318.3, the chord about 636.6 and the apothem about 0.
	const double Radius = W / Arc;
	const double Apothem = Radius * FMath::Cos(Arc / 2.0);
	const double Chord = 2.0 * Radius * FMath::Sin(Arc / 2.0);
	// Zero for a centred pivot. With Pivot.X = 0 it is half the chord, which puts the left edge at
	// Y = 0, as on a flat page.
	const double PivotOffset = (0.5 - Pivot.X) * Chord;
	// Subtracting from the apothem puts both ends of the arc at X = 0 and its middle at negative
	// X.
	auto Edge = [&](double Theta) { return FVector(Apothem - Radius * FMath::Cos(Theta), -(PivotOffset + Radius * FMath::Sin(Theta)), 0.0); };
	Quads.Reserve(Segments);
	for (int32 i = 0; i < Segments; ++i)
	{
		// Angles run from -Arc/2 to Arc/2. Each strip starts where the previous one ends, which
		// keeps the surface closed.
		const double Theta0 = double(i) * Arc / double(Segments) - Arc / 2.0;
		const double Theta1 = Theta0 + Arc / double(Segments);
		const FVector E0 = Edge(Theta0);
		const FVector E1 = Edge(Theta1);
		FVornicTrueColorQuad& Quad = Quads.AddDefaulted_GetRef();
		Quad.Origin = ToWorld.TransformPosition(FVector(E0.X, E0.Y, Pivot.Y * H));
		Quad.AxisU = ToWorld.TransformVector(E1 - E0);
		Quad.AxisV = ToWorld.TransformVector(FVector(0.0, 0.0, -H));
		// With 4 segments, strip 1 shows U from 0.25 to 0.5; V spans the full height.
		Quad.UVMin = FVector2f(float(i) / float(Segments), 0.f);
		Quad.UVMax = FVector2f(float(i + 1) / float(Segments), 1.f);
	}
	return Quads;
}

// Takes the game-thread snapshot for one view family. Component state is read here because the
// render thread must not touch it.
void FVornicTrueColorViewExtension::BeginRenderViewFamily(FSceneViewFamily& InViewFamily)
{
	using VornicTrueColorViewExtensionLocal::ShouldRender;
	UWorld* World = InViewFamily.Scene != nullptr ? InViewFamily.Scene->GetWorld() : nullptr;
	TArray<FVornicTrueColorItem> NewItems;
	// Backwards, so that a dead entry can be replaced by the last one.
	for (int32 Index = Registered.Num() - 1; Index >= 0; --Index)
	{
		UWidgetComponent* Component = Registered[Index].Get();
		if (Component == nullptr)
		{
			// The entry swapped in comes from the end of the list and has already been visited, so
			// none is missed.
			Registered.RemoveAtSwap(Index);
			continue;
		}
		// Dead entries are still pruned without a world, but nothing can be matched to the view.
		if (World == nullptr)
		{
			continue;
		}
		// Other worlds, such as a second editor preview, share the static list, so their pages
		// have to be filtered out. Screen-space widgets are not part of the scene and are left out
		// too.
		if (Component->GetWorld() != World || !Component->IsRegistered() || !Component->IsVisible() || !ShouldRender(*Component)
			|| Component->GetWidgetSpace() != EWidgetSpace::World || Component->GetUserWidgetObject() == nullptr)
		{
			continue;
		}
		UTextureRenderTarget2D* Target = Component->GetRenderTarget();
		if (Target == nullptr || Target->SizeX < 1 || Target->SizeY < 1)
		{
			continue;
		}
		FTextureResource* Resource = Target->GetResource();
		if (Resource == nullptr)
		{
			continue;
		}
		TArray<FVornicTrueColorQuad> Quads = BuildQuads(*Component, Target->SizeX, Target->SizeY);
		if (Quads.Num() == 0)
		{
			continue;
		}
		FVornicTrueColorItem& Item = NewItems.AddDefaulted_GetRef();
		Item.TextureResource = Resource;
		Item.Quads = MoveTemp(Quads);
	}
	// Queues nothing, so the render thread keeps its previous items. A world without visible pages
	// does queue an empty list, which clears them.
	if (World == nullptr)
	{
		return;
	}
	// The command may run after the extension is gone, so it holds a weak pointer and does nothing
	// if pinning fails.
	const TWeakPtr<FSceneViewExtensionBase, ESPMode::ThreadSafe> WeakThis = AsShared();
	ENQUEUE_RENDER_COMMAND(VornicTrueColorSnapshot)([WeakThis, Snapshot = MoveTemp(NewItems)](FRHICommandListImmediate&) mutable {
		const TSharedPtr<FSceneViewExtensionBase, ESPMode::ThreadSafe> Pinned = WeakThis.Pin();
		if (!Pinned.IsValid())
		{
			return;
		}
		for (FVornicTrueColorItem& Item : Snapshot)
		{
			// The RHI texture is fetched on the render thread, which owns it. The counted
			// reference in TextureRHI replaces the raw resource pointer, which is cleared so that
			// it cannot be used later.
			FRHITexture* Texture = Item.TextureResource != nullptr ? Item.TextureResource->GetTexture2DRHI() : nullptr;
			Item.TextureRHI = Texture;
			Item.TextureResource = nullptr;
		}
		static_cast<FVornicTrueColorViewExtension*>(Pinned.Get())->Items = MoveTemp(Snapshot);
	});
}

void FVornicTrueColorViewExtension::SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView,
	FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled)
{
	if (Pass != EPostProcessingPass::Tonemap || !bIsPassEnabled || CVarVornicTrueColorUI.GetValueOnRenderThread() == 0)
	{
		return;
	}
	const bool bShaderModel5 = InView.GetFeatureLevel() >= ERHIFeatureLevel::SM5;
	const bool bStereoEye = InView.StereoViewIndex != INDEX_NONE;
	// Below shader model 5, stereo eyes and mobile multi-view get no redraw, and their pages keep
	// the tonemapped look.
	if (!bShaderModel5 && (bStereoEye || InView.bIsMobileMultiViewEnabled))
	{
		return;
	}
	if (Items.Num() == 0)
	{
		return;
	}
	// A raw delegate does not keep the extension alive, so it has to outlive the post-processing
	// of this view.
	InOutPassCallbacks.Add(FAfterPassCallbackDelegate::CreateRaw(this, &FVornicTrueColorViewExtension::DrawAfterTonemap_RenderThread));
}

// Keeps a per-frame message from flooding the log. Messages differing only in letter case count as
// the same, and the set has no lock, so calls must stay on the render thread.
void FVornicTrueColorViewExtension::LogOnce_RenderThread(const FString& Message)
{
	const FString Key = Message.ToLower();
	if (LoggedMessages.Contains(Key))
	{
		return;
	}
	LoggedMessages.Add(Key);
	UE_LOG(LogVornicTrueColorUI, Log, TEXT("%s"), *Message);
}

void FVornicTrueColorViewExtension::DumpRenderTargets()
{
	using namespace VornicTrueColorViewExtensionLocal;
	const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("TrueColorUI"));
	IImageWrapperModule& Wrappers = FModuleManager::LoadModuleChecked<IImageWrapperModule>(TEXT("ImageWrapper"));
	int32 Counter = 0;
	for (const TWeakObjectPtr<UWidgetComponent>& Entry : Registered)
	{
		UWidgetComponent* Component = Entry.Get();
		UTextureRenderTarget2D* Target = Component != nullptr ? Component->GetRenderTarget() : nullptr;
		if (Target == nullptr)
		{
			continue;
		}
		TArray<FColor> Pixels;
		// The encoder is told the size from SizeX and SizeY, so a buffer with another pixel count
		// is skipped.
		if (!ReadStoredBytes(*Target, Pixels) || Pixels.Num() != Target->SizeX * Target->SizeY)
		{
			continue;
		}
		const AActor* Owner = Component->GetOwner();
		// The counter keeps names distinct when one actor owns several widgets or two cleaned
		// names coincide.
		const FString Name = FString::Printf(TEXT("Widget_%d_%s.png"), Counter, Owner ? *PlainFileName(Owner->GetName()) : TEXT("NoOwner"));
		const TSharedPtr<IImageWrapper> Png = Wrappers.CreateImageWrapper(EImageFormat::PNG);
		// FColor lies in memory as blue, green, red, alpha, four bytes per pixel, hence BGRA and
		// the factor 4.
		if (Png.IsValid() && Png->SetRaw(Pixels.GetData(), int64(Pixels.Num()) * 4, Target->SizeX, Target->SizeY, ERGBFormat::BGRA, 8))
		{
			IFileManager::Get().MakeDirectory(*Folder, true);
			const TArray64<uint8> Bytes = Png->GetCompressed();
			FFileHelper::SaveArrayToFile(Bytes, *FPaths::Combine(Folder, Name));
		}
		++Counter;
	}
}
