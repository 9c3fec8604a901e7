#include "VornicGaussianSplatModule.h"

#include "Engine/Engine.h"
#include "Interfaces/IPluginManager.h"
#include "VornicSplatViewExtension.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "UObject/UObjectGlobals.h"
#include "VornicGaussianSplatComponent.h"
#include "VornicSplatCloud.h"
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GSplatOptions(TEXT("Diagnostics"), 130,
	{
		{TEXT("VornicSplatDump"), TEXT("<file.splat>"), TEXT("write what a splat file holds to the log at start")},
	});

IMPLEMENT_MODULE(FVornicGaussianSplatModule, VornicGaussianSplat)

TSharedPtr<FVornicSplatViewExtension, ESPMode::ThreadSafe> GVornicSplatViewExtension;

namespace VornicSplatModuleLocal
{
	TAutoConsoleVariable<int32> CVarDebugDraw(TEXT("r.Vornic.Splat.DebugDraw"), 0, TEXT("Draw cloud bounds and sampled chunk spheres as debug geometry. 0 disables."));
	TAutoConsoleVariable<int32> CVarDebugDrawCount(TEXT("r.Vornic.Splat.DebugDrawCount"), 64, TEXT("Number of chunk bounding spheres sampled for the debug draw."));

	bool ParseSpawnArguments(const TArray<FString>& Args, FString& OutPath, float& OutScale)
	{
		if (Args.IsEmpty())
		{
			return false;
		}
		TArray<FString> Parts = Args;
		OutScale = 100.0f;
		// A single argument is always the path, even when it is a number.
		if (Parts.Num() >= 2 && Parts.Last().IsNumeric())
		{
			OutScale = FCString::Atof(*Parts.Last());
			Parts.Pop();
		}
		OutPath = FString::Join(Parts, TEXT(" ")).TrimQuotes();
		return true;
	}

	FAutoConsoleCommand SpawnTestCommand(TEXT("Vornic.Splat.SpawnTest"), TEXT("Spawn a .splat file as an actor at the origin. Usage: Vornic.Splat.SpawnTest <path> [uniformScale]"),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			FString Path;
			float Scale = 100.0f;
			if (ParseSpawnArguments(Args, Path, Scale))
			{
				VornicSplatSpawnTestCloud(Path, Scale);
			}
		}));

	// The first game (or play-in-editor) world of the engine, else the first editor world.
	UWorld* FindSpawnWorld()
	{
		if (!GEngine)
		{
			return nullptr;
		}
		for (const FWorldContext* Context : GEngine->GetWorldContexts())
		{
			if (Context && Context->World() && (Context->WorldType == EWorldType::Game || Context->WorldType == EWorldType::PIE))
			{
				return Context->World();
			}
		}
		for (const FWorldContext* Context : GEngine->GetWorldContexts())
		{
			if (Context && Context->World() && Context->WorldType == EWorldType::Editor)
			{
				return Context->World();
			}
		}
		return nullptr;
	}
}

void FVornicGaussianSplatModule::StartupModule()
{
	// Without the plug-in nothing more happens: no shaders, no view extension, no dump. Clouds still
	// load but nothing draws them.
	const TSharedPtr<IPlugin> Plugin = IPluginManager::Get().FindPlugin(TEXT("VornicGaussianSplat"));
	if (!Plugin.IsValid())
	{
		return;
	}
	const FString ShaderDir = FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders"));
	if (IFileManager::Get().DirectoryExists(*ShaderDir))
	{
		AddShaderSourceDirectoryMapping(TEXT("/Plugin/VornicGaussianSplat"), ShaderDir);
	}
	PostEngineInitHandle = FCoreDelegates::OnPostEngineInit.AddStatic(&FVornicGaussianSplatModule::OnPostEngineInit);
}

void FVornicGaussianSplatModule::ShutdownModule()
{
	// The post-initialisation handler stays attached.
	GVornicSplatViewExtension.Reset();
}

void FVornicGaussianSplatModule::OnPostEngineInit()
{
	if (!GVornicSplatViewExtension.IsValid())
	{
		GVornicSplatViewExtension = FSceneViewExtensions::NewExtension<FVornicSplatViewExtension>();
	}
	FString DumpPath;
	if (FParse::Value(FCommandLine::Get(), TEXT("VornicSplatDump="), DumpPath))
	{
		VornicSplatDumpFileToLog(DumpPath);
	}
}

UVornicGaussianSplatComponent* VornicSplatSpawnTestCloud(const FString& Path, float UniformScale)
{
	UWorld* World = VornicSplatModuleLocal::FindSpawnWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	const FTransform Origin = FTransform::Identity;
	AActor* Actor = World->SpawnActor(AActor::StaticClass(), &Origin, Params);
	if (!Actor)
	{
		return nullptr;
	}
	USceneComponent* Root = NewObject<USceneComponent>(Actor, TEXT("Root"));
	Actor->SetRootComponent(Root);
	Root->RegisterComponent();
	UVornicGaussianSplatComponent* Splats = NewObject<UVornicGaussianSplatComponent>(Actor, TEXT("GaussianSplats"));
	Splats->SetupAttachment(Root);
	Splats->RegisterComponent();
	Actor->SetActorScale3D(FVector(UniformScale));
	if (!Splats->LoadSplatFile(Path, 0, false))
	{
		Actor->Destroy();
		return nullptr;
	}
	return Splats;
}
