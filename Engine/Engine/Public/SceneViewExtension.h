// Scene view extensions: objects the renderer calls while it draws each view family, to change the
// views before they are drawn and to add render-graph passes at fixed points of the frame (before
// the scene, before post-processing, after a post-processing pass). They are made through
// FSceneViewExtensions::NewExtension, which registers them; the renderer holds them weakly, so an
// extension lives as long as its maker keeps it. Each family asks every live extension whether it
// is active (IsActiveThisFrame) and calls the active ones, highest priority first. Rendering runs on
// the game thread: the "_RenderThread" hooks run there too, after the game-thread ones.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"

class FRDGBuilder;
class FRHICommandList;
class FSceneInterface;
class FSceneView;
class FSceneViewFamily;
class FViewport;
class UWorld;
struct FPostProcessingInputs;
struct FPostProcessMaterialInputs;
struct FScreenPassTexture;

// What a family is drawn for: its scene (and the viewport, when it is a viewport's).
struct ENGINE_API FSceneViewExtensionContext
{
	FSceneViewExtensionContext() = default;
	explicit FSceneViewExtensionContext(FViewport* InViewport) : Viewport(InViewport) {}
	explicit FSceneViewExtensionContext(FSceneInterface* InScene) : Scene(InScene) {}
	virtual ~FSceneViewExtensionContext() = default;

	UWorld* GetWorld() const;

	FViewport* Viewport = nullptr;
	FSceneInterface* Scene = nullptr;
};

// A pass run after a post-processing pass: it receives the pass's output as scene colour and returns
// the picture post-processing goes on with.
DECLARE_DELEGATE_RetVal_ThreeParams(FScreenPassTexture, FAfterPassCallbackDelegate, FRDGBuilder&, const FSceneView&, const FPostProcessMaterialInputs&);
using FAfterPassCallbackDelegateArray = TArray<FAfterPassCallbackDelegate>;

class ENGINE_API ISceneViewExtension
{
public:
	// The post-processing passes after which callbacks can run, in the order they run.
	enum class EPostProcessingPass : uint32
	{
		MotionBlur,
		Tonemap,
		FXAA,
		VisualizeDepthOfField,
		MAX
	};

	virtual ~ISceneViewExtension() = default;

	// Game thread, before anything is drawn.
	virtual void SetupViewFamily(FSceneViewFamily& InViewFamily) { (void)InViewFamily; }
	virtual void SetupView(FSceneViewFamily& InViewFamily, FSceneView& InView)
	{
		(void)InViewFamily;
		(void)InView;
	}
	virtual void BeginRenderViewFamily(FSceneViewFamily& InViewFamily) { (void)InViewFamily; }

	// Render thread, in frame order.
	virtual void PreRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
	{
		(void)GraphBuilder;
		(void)InViewFamily;
	}
	virtual void PreRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView)
	{
		(void)GraphBuilder;
		(void)InView;
	}
	// The mobile renderer's hooks (this renderer draws the desktop path and calls neither).
	virtual void PostRenderBasePassMobile_RenderThread(FRHICommandList& RHICmdList, FSceneView& InView)
	{
		(void)RHICmdList;
		(void)InView;
	}
	virtual void PrePostProcessPassMobile_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
	{
		(void)GraphBuilder;
		(void)View;
		(void)Inputs;
	}
	// After the scene (opaque and translucent) is drawn, before post-processing: Inputs carry the
	// scene textures (colour, depth, custom depth and stencil).
	virtual void PrePostProcessPass_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessingInputs& Inputs)
	{
		(void)GraphBuilder;
		(void)View;
		(void)Inputs;
	}
	// Asked once per view and pass: callbacks added to InOutPassCallbacks run after that pass.
	virtual void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& InView, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
		bool bIsPassEnabled)
	{
		(void)InView;
		SubscribeToPostProcessingPass(Pass, InOutPassCallbacks, bIsPassEnabled);
	}
	virtual void SubscribeToPostProcessingPass(EPostProcessingPass Pass, FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled)
	{
		(void)Pass;
		(void)InOutPassCallbacks;
		(void)bIsPassEnabled;
	}
	virtual void PostRenderView_RenderThread(FRDGBuilder& GraphBuilder, FSceneView& InView)
	{
		(void)GraphBuilder;
		(void)InView;
	}
	virtual void PostRenderViewFamily_RenderThread(FRDGBuilder& GraphBuilder, FSceneViewFamily& InViewFamily)
	{
		(void)GraphBuilder;
		(void)InViewFamily;
	}

	// Higher runs first.
	virtual int32 GetPriority() const { return 0; }
	// False for an extension that only reads what frames are drawn with: a window keeps showing a
	// frame drawn from unchanged inputs (and reuses the scene gathered to tell) while only such
	// extensions are active.
	virtual bool ChangesDrawing() const { return true; }
	virtual bool IsActiveThisFrame(const FSceneViewExtensionContext& Context) const
	{
		(void)Context;
		return true;
	}
};

using FSceneViewExtensionRef = TSharedRef<ISceneViewExtension, ESPMode::ThreadSafe>;

// Only FSceneViewExtensions makes these, so that every extension is registered when it is made.
class FAutoRegister
{
	friend class FSceneViewExtensions;
	FAutoRegister() = default;
};

// A test of whether an extension is active, added from outside it (any false one makes it inactive).
struct FSceneViewExtensionIsActiveFunctor
{
	TFunction<TOptional<bool>(const ISceneViewExtension* SceneViewExtension, const FSceneViewExtensionContext& Context)> IsActiveFunction;
	TOptional<bool> operator()(const ISceneViewExtension* SceneViewExtension, const FSceneViewExtensionContext& Context) const
	{
		return IsActiveFunction ? IsActiveFunction(SceneViewExtension, Context) : TOptional<bool>();
	}
};

class ENGINE_API FSceneViewExtensionBase : public ISceneViewExtension, public TSharedFromThis<FSceneViewExtensionBase, ESPMode::ThreadSafe>
{
public:
	explicit FSceneViewExtensionBase(const FAutoRegister&) {}
	~FSceneViewExtensionBase() override;

	// Asks the outside tests, then IsActiveThisFrame_Internal.
	bool IsActiveThisFrame(const FSceneViewExtensionContext& Context) const final;

	TArray<FSceneViewExtensionIsActiveFunctor> IsActiveThisFrameFunctions;

protected:
	virtual bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const
	{
		(void)Context;
		return true;
	}
};

// A base whose extension is active only for families of one world.
class ENGINE_API FWorldSceneViewExtension : public FSceneViewExtensionBase
{
public:
	FWorldSceneViewExtension(const FAutoRegister& AutoReg, UWorld* InWorld);

protected:
	bool IsActiveThisFrame_Internal(const FSceneViewExtensionContext& Context) const override;

private:
	TWeakObjectPtr<UWorld> World;
};

class ENGINE_API FSceneViewExtensions
{
public:
	template <typename ExtensionType, typename... TArgs>
	static TSharedRef<ExtensionType, ESPMode::ThreadSafe> NewExtension(TArgs&&... Args)
	{
		TSharedRef<ExtensionType, ESPMode::ThreadSafe> Extension = MakeShareable(new ExtensionType(FAutoRegister(), std::forward<TArgs>(Args)...));
		RegisterExtension(Extension);
		return Extension;
	}

	// The live extensions active for the context, highest priority first (equal priorities in the
	// order they were made).
	static TArray<FSceneViewExtensionRef> GatherActiveExtensions(const FSceneViewExtensionContext& Context);
	// The number of live extensions (active or not).
	static int32 NumRegistered();

private:
	static void RegisterExtension(const FSceneViewExtensionRef& Extension);
};
