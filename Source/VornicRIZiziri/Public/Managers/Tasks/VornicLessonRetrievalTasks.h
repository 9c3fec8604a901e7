// The portal tasks that bring organisations' courses and lessons into the local library: the
// officer's listing, stamped with the user's active organisation, and the lessons organisations
// shared with the user, stamped with their organisation. A course is kept like a catalog whose items
// are its lessons.
#pragma once

#include "CoreMinimal.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "UObject/WeakObjectPtr.h"

class UVornicContentManager;
class UVornicLoginManager;
struct FCourseData;
struct FOrgData;

class VORNICRIZIZIRI_API FVornicLessonRetrievalTask : public FVornicAsyncTask
{
public:
	FVornicLessonRetrievalTask();
	~FVornicLessonRetrievalTask() override;

	// Stores the course, its lessons (with their organisation, thumbnail row, scene kind and, for
	// shared lessons, remaining attempts) and the course's links to them.
	static void StoreCourse(const TSharedPtr<FCourseData>& Course, const FString& OrganizationGuid, bool bWithAttempts);

protected:
	struct FLife
	{
		FVornicLessonRetrievalTask* Task = nullptr;
	};
	TSharedRef<FLife> Life = MakeShared<FLife>();
};

class VORNICRIZIZIRI_API FVornicRetrieveOfficerLessonsTask : public FVornicLessonRetrievalTask
{
public:
	FVornicRetrieveOfficerLessonsTask(UVornicContentManager* InContentManager, UVornicLoginManager* InLoginManager);

	FString ToString() const override { return TEXT("FVornicRetrieveOfficerLessonsTask"); }
	void Initialize() override { GetOfficerLessons(); }

	void GetOfficerLessons();
	void OnGetUserLessonsSuccess(const TArray<TSharedPtr<FCourseData>>& Courses);
	void OnGetUserLessonsFailed(const FString& Error);

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
	TWeakObjectPtr<UVornicLoginManager> LoginManager;
};

class VORNICRIZIZIRI_API FVornicRetrieveSharedLessonsTask : public FVornicLessonRetrievalTask
{
public:
	explicit FVornicRetrieveSharedLessonsTask(UVornicContentManager* InContentManager);

	FString ToString() const override { return TEXT("FVornicRetrieveSharedLessonsTask"); }
	void Initialize() override { GetSharedLessons(); }

	void GetSharedLessons();
	void OnGetSharedLessonsSuccess(const TMap<TSharedPtr<FOrgData>, TArray<TSharedPtr<FCourseData>>>& Map);
	void OnGetSharedLessonsFailed(const FString& Error);

private:
	TWeakObjectPtr<UVornicContentManager> ContentManager;
};
