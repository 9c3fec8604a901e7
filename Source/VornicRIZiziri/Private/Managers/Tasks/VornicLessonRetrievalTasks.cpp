#include "Managers/Tasks/VornicLessonRetrievalTasks.h"

#include "Managers/Tasks/VornicLibraryRetrievalTasks.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLessonRetrieval, Log, All);

namespace VornicLessonRetrievalTasks
{
	FVornicDatabaseManager* OpenDatabase()
	{
		FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
		return Database != nullptr && Database->IsDBInitialized() ? Database : nullptr;
	}

	void StoreLesson(const TSharedPtr<FModelsRetrievedItem>& Lesson, const FString& OrganizationGuid, bool bWithAttempts, TMap<FString, FString>& Links,
		FVornicDatabaseManager* Database)
	{
		if (!Lesson.IsValid() || !Lesson->MetaData.IsValid())
		{
			return;
		}
		const TSharedPtr<FVRPackageMetaData>& Meta = Lesson->MetaData;
		Meta->OrgId = OrganizationGuid;
		if (Database)
		{
			Database->AddVRItem(Meta, false);
		}
		Links.Add(Meta->Guid, Meta->LessonGuid);
		if (Lesson->bUpdateThumbnail)
		{
			VornicLibraryThumbnails::Replace(Meta->ImageID, Lesson->ThumbnailUrl, Lesson->ThumbnailSize, Database);
		}
		const bool bPackage = (Meta->ModelType & static_cast<int32>(EVRModelTypes::e_Package)) != 0;
		if (!bPackage || !Database)
		{
			return;
		}
		if (bWithAttempts)
		{
			Database->AddLessonAttempts(Meta->Guid, Lesson->RemainingAttempts);
		}
		if (Lesson->bHas360 && Lesson->bHasVR)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("SM"));
		}
		else if (Lesson->bHas360)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("360sim"));
		}
		else if (Lesson->bHasVR)
		{
			Database->Update_Item_Has_360sim(Meta->Guid, TEXT("vrsim"));
		}
	}
}

FVornicLessonRetrievalTask::FVornicLessonRetrievalTask()
{
	Life->Task = this;
}

FVornicLessonRetrievalTask::~FVornicLessonRetrievalTask()
{
	Life->Task = nullptr;
}

void FVornicLessonRetrievalTask::StoreCourse(const TSharedPtr<FCourseData>& Course, const FString& OrganizationGuid, bool bWithAttempts)
{
	if (!Course.IsValid() || !Course->Item.IsValid() || !Course->Item->MetaData.IsValid())
	{
		return;
	}
	FVornicDatabaseManager* Database = VornicLessonRetrievalTasks::OpenDatabase();
	const TSharedPtr<FVRPackageMetaData>& Meta = Course->Item->MetaData;
	Meta->OrgId = OrganizationGuid;
	if (Database)
	{
		Database->AddVRItem(Meta, false);
	}
	TMap<FString, FString> Links;
	for (const TSharedPtr<FLessonData>& Lesson : Course->Lessons)
	{
		if (Lesson.IsValid())
		{
			VornicLessonRetrievalTasks::StoreLesson(Lesson->Item, OrganizationGuid, bWithAttempts, Links, Database);
		}
	}
	if (Database)
	{
		Database->AddCatalogItems(Meta->Guid, Links);
	}
}

// ---- officer ----

FVornicRetrieveOfficerLessonsTask::FVornicRetrieveOfficerLessonsTask(UVornicContentManager* InContentManager, UVornicLoginManager* InLoginManager)
	: ContentManager(InContentManager), LoginManager(InLoginManager)
{
}

void FVornicRetrieveOfficerLessonsTask::GetOfficerLessons()
{
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FGetUserLessonsCommand> Command = MakeShared<FGetUserLessonsCommand>();
	Command->OnSuccess.BindLambda([Guard](const TArray<TSharedPtr<FCourseData>>& Courses) {
		if (auto* Task = static_cast<FVornicRetrieveOfficerLessonsTask*>(Guard->Task))
		{
			Task->OnGetUserLessonsSuccess(Courses);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (auto* Task = static_cast<FVornicRetrieveOfficerLessonsTask*>(Guard->Task))
		{
			Task->OnGetUserLessonsFailed(Error);
		}
	});
	FVornicRestManager::Get().GetUserLessons(Command);
}

void FVornicRetrieveOfficerLessonsTask::OnGetUserLessonsSuccess(const TArray<TSharedPtr<FCourseData>>& Courses)
{
	for (const TSharedPtr<FCourseData>& Course : Courses)
	{
		// The active organisation as the user record has it now.
		const UVornicLoginManager* Login = LoginManager.Get();
		const TSharedPtr<FUserInfo> User = Login ? Login->GetUserInfo() : nullptr;
		StoreCourse(Course, User.IsValid() ? User->RefOrg : FString(), false);
	}
	Complete(true);
}

void FVornicRetrieveOfficerLessonsTask::OnGetUserLessonsFailed(const FString& Error)
{
	UE_LOG(LogVornicLessonRetrieval, Log, TEXT("The officer's lessons were not read: %s"), *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}

// ---- shared ----

FVornicRetrieveSharedLessonsTask::FVornicRetrieveSharedLessonsTask(UVornicContentManager* InContentManager) : ContentManager(InContentManager)
{
}

void FVornicRetrieveSharedLessonsTask::GetSharedLessons()
{
	const TSharedRef<FLife> Guard = Life;
	TSharedPtr<FGetSharedLessonsCommand> Command = MakeShared<FGetSharedLessonsCommand>();
	Command->OnSuccess.BindLambda([Guard](const FSharedLessonsMap& Map) {
		if (auto* Task = static_cast<FVornicRetrieveSharedLessonsTask*>(Guard->Task))
		{
			Task->OnGetSharedLessonsSuccess(Map);
		}
	});
	Command->OnFailure.BindLambda([Guard](const FString& Error) {
		if (auto* Task = static_cast<FVornicRetrieveSharedLessonsTask*>(Guard->Task))
		{
			Task->OnGetSharedLessonsFailed(Error);
		}
	});
	FVornicRestManager::Get().GetSharedLessons(Command);
}

void FVornicRetrieveSharedLessonsTask::OnGetSharedLessonsSuccess(const TMap<TSharedPtr<FOrgData>, TArray<TSharedPtr<FCourseData>>>& Map)
{
	for (const TPair<TSharedPtr<FOrgData>, TArray<TSharedPtr<FCourseData>>>& Pair : Map)
	{
		const FString OrganizationGuid = Pair.Key.IsValid() ? Pair.Key->OrgGuid : FString();
		for (const TSharedPtr<FCourseData>& Course : Pair.Value)
		{
			StoreCourse(Course, OrganizationGuid, true);
		}
		// Also an organisation without courses gets its tab.
		if (UVornicContentManager* Content = ContentManager.Get())
		{
			Content->OnOrgAdded.Broadcast(Pair.Key.IsValid() ? Pair.Key->OrgName : FString(), OrganizationGuid);
		}
	}
	Complete(true);
}

void FVornicRetrieveSharedLessonsTask::OnGetSharedLessonsFailed(const FString& Error)
{
	UE_LOG(LogVornicLessonRetrieval, Log, TEXT("The shared lessons were not read: %s"), *FVornicRestManager::DescribeFailure(Error));
	Complete(false);
}
