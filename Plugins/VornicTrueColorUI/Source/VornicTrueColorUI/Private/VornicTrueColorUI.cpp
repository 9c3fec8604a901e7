/*
 * Connects the plug-in to the engine and forwards its public calls. At start-up it maps the shader
 * folder at once but creates the view extension only after engine initialisation; from then on the
 * extension does the drawing. Shut-down drops the module's reference to it.
 */
#include "VornicTrueColorUI.h"

#include "Components/PrimitiveComponent.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "VornicTrueColorUILog.h"
#include "VornicTrueColorViewExtension.h"

DEFINE_LOG_CATEGORY(LogVornicTrueColorUI);

IMPLEMENT_MODULE(FVornicTrueColorUIModule, VornicTrueColorUI)

void FVornicTrueColorUI::RegisterWidget(UWidgetComponent* Component)
{
	FVornicTrueColorViewExtension::RegisterWidget(Component);
}

// The stencil value reaches the custom depth buffer only if the component renders there, so both
// settings are needed. Null is ignored.
void FVornicTrueColorUI::MarkAsOverlay(UPrimitiveComponent* Component)
{
	if (!Component)
	{
		return;
	}
	Component->SetCustomDepthStencilValue(OverlayStencilValue);
	Component->SetRenderCustomDepth(true);
}

void FVornicTrueColorUIModule::StartupModule()
{
	const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("VornicTrueColorUI"));
	if (!Plugin.IsValid())
	{
		// Without the plug-in's folder there are no shaders: pages keep their tonemapped look.
		return;
	}
	AddShaderSourceDirectoryMapping(TEXT("/Plugin/VornicTrueColorUI"), FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders")));
	// View extensions register with the engine object, which does not exist yet while modules
	// start.
	FCoreDelegates::OnPostEngineInit.AddLambda([]() {
		if (!GVornicTrueColorViewExtension.IsValid())
		{
			GVornicTrueColorViewExtension = FSceneViewExtensions::NewExtension<FVornicTrueColorViewExtension>();
		}
	});
}

void FVornicTrueColorUIModule::ShutdownModule()
{
	GVornicTrueColorViewExtension.Reset();
}
