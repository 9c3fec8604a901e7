#include "HAL/FileManager.h"

#include "HAL/PlatformFileManager.h"
#include "HAL/PlatformProcess.h"
#include "Serialization/Archive.h"

#include "Files/FilesLog.h"
#include "Files/PathAlgebra.h"
#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"

#include <cstring>

namespace Files = UE::Files::Private;

namespace
{
	void Warn(const std::string& Message)
	{
		Files::LogLine("LogFileManager", Files::ELogLevel::Warning, Message);
	}

	// Buffered archive over an open file handle, loading or saving.
	class FArchiveFileGeneric final : public FArchive
	{
	public:
		FArchiveFileGeneric(IFileHandle* InHandle, const FString& InFilename, bool bLoading)
			: Handle(InHandle), Filename(InFilename)
		{
			ArIsLoading = bLoading;
			ArIsSaving = !bLoading;
			ArIsPersistent = true;
			Size = bLoading ? Handle->Size() : 0;
		}

		~FArchiveFileGeneric() override { Close(); }

		void Serialize(void* V, int64 Length) override
		{
			if (!Handle || Length <= 0)
			{
				return;
			}
			if (ArIsLoading)
			{
				if (Length > Size - Pos || !Handle->Read(static_cast<uint8*>(V), Length))
				{
					std::memset(V, 0, size_t(Length));
					ArIsError = true;
					return;
				}
				Pos += Length;
			}
			else
			{
				if (!Handle->Write(static_cast<const uint8*>(V), Length))
				{
					ArIsError = true;
					return;
				}
				Pos += Length;
				if (Pos > Size)
				{
					Size = Pos;
				}
			}
		}

		int64 Tell() override { return Pos; }
		int64 TotalSize() override { return ArIsLoading ? Size : (Handle ? Handle->Size() : Size); }

		void Seek(int64 InPos) override
		{
			if (!Handle || !Handle->Seek(InPos))
			{
				ArIsError = true;
				return;
			}
			Pos = InPos;
		}

		void Flush() override
		{
			if (Handle && ArIsSaving)
			{
				Handle->Flush();
			}
		}

		bool Close() override
		{
			if (Handle)
			{
				delete Handle;
				Handle = nullptr;
			}
			return !ArIsError;
		}

		FString GetArchiveName() const override { return Filename; }

	private:
		IFileHandle* Handle;
		FString Filename;
		int64 Pos = 0;
		int64 Size = 0;
	};

	bool MatchesPattern(const std::u16string& Name, const std::u16string& Pattern)
	{
		return Pattern.empty() || Pattern == u"*" || Pattern == u"*.*" || Files::MatchesWildcard(Name, Pattern);
	}

	class FFileManagerGeneric final : public IFileManager
	{
	public:
		IPlatformFile& Platform() { return FPlatformFileManager::Get().GetPlatformFile(); }

		FArchive* CreateFileReader(const TCHAR* Filename, uint32 ReadFlags) override
		{
			IFileHandle* Handle = Platform().OpenRead(Filename, (ReadFlags & FILEREAD_AllowWrite) != 0);
			if (!Handle)
			{
				if (!(ReadFlags & FILEREAD_Silent) && (ReadFlags & FILEREAD_NoFail))
				{
					Warn("Failed to read file: " + Files::ToUtf8(Filename));
				}
				return nullptr;
			}
			return new FArchiveFileGeneric(Handle, FString(Filename), true);
		}

		FArchive* CreateFileWriter(const TCHAR* Filename, uint32 WriteFlags) override
		{
			const std::u16string Path = Files::ToStd(Filename);
			if ((WriteFlags & FILEWRITE_NoReplaceExisting) && Platform().FileExists(Filename))
			{
				return nullptr;
			}
			if (Platform().FileExists(Filename) && Platform().IsReadOnly(Filename))
			{
				if (!(WriteFlags & FILEWRITE_EvenIfReadOnly))
				{
					if (!(WriteFlags & FILEWRITE_Silent))
					{
						Warn("Cannot write read-only file: " + Files::ToUtf8(Filename));
					}
					return nullptr;
				}
				Platform().SetReadOnly(Filename, false);
			}
			const std::u16string Parent = Files::GetPath(Path);
			if (!Parent.empty())
			{
				Platform().CreateDirectoryTree(*Files::ToFString(Parent));
			}
			IFileHandle* Handle = Platform().OpenWrite(Filename, (WriteFlags & FILEWRITE_Append) != 0, (WriteFlags & FILEWRITE_AllowRead) != 0);
			if (!Handle)
			{
				if (!(WriteFlags & FILEWRITE_Silent))
				{
					Warn("Failed to create file: " + Files::ToUtf8(Filename));
				}
				return nullptr;
			}
			FArchiveFileGeneric* Ar = new FArchiveFileGeneric(Handle, FString(Filename), false);
			if (WriteFlags & FILEWRITE_Append)
			{
				Ar->Seek(Handle->Size());
			}
			return Ar;
		}

		bool Delete(const TCHAR* Filename, bool RequireExists, bool EvenReadOnly, bool Quiet) override
		{
			if (!Platform().FileExists(Filename))
			{
				if (RequireExists && !Quiet)
				{
					Warn("Could not delete missing file: " + Files::ToUtf8(Filename));
				}
				return !RequireExists;
			}
			if (Platform().IsReadOnly(Filename))
			{
				if (!EvenReadOnly)
				{
					if (!Quiet)
					{
						Warn("Could not delete read-only file: " + Files::ToUtf8(Filename));
					}
					return false;
				}
				Platform().SetReadOnly(Filename, false);
			}
			if (!Platform().DeleteFile(Filename))
			{
				if (!Quiet)
				{
					Warn("Could not delete file: " + Files::ToUtf8(Filename));
				}
				return false;
			}
			return true;
		}

		bool IsReadOnly(const TCHAR* Filename) override { return Platform().IsReadOnly(Filename); }

		// Prepares Dest for receiving a file: refuses or clears an existing one and creates folders.
		bool PrepareDestination(const TCHAR* Dest, bool Replace, bool EvenIfReadOnly)
		{
			if (Platform().FileExists(Dest))
			{
				if (!Replace)
				{
					return false;
				}
				if (Platform().IsReadOnly(Dest))
				{
					if (!EvenIfReadOnly)
					{
						return false;
					}
					Platform().SetReadOnly(Dest, false);
				}
			}
			else if (Platform().DirectoryExists(Dest))
			{
				return false;
			}
			const std::u16string Parent = Files::GetPath(Files::ToStd(Dest));
			return Parent.empty() || Platform().CreateDirectoryTree(*Files::ToFString(Parent));
		}

		bool Move(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool, bool bDoNotRetryOrError) override
		{
			if (!Platform().FileExists(Src) || !PrepareDestination(Dest, Replace, EvenIfReadOnly))
			{
				return false;
			}
			if (!Platform().MoveFile(Dest, Src))
			{
				if (!bDoNotRetryOrError)
				{
					Warn("Failed to move " + Files::ToUtf8(Src) + " to " + Files::ToUtf8(Dest));
				}
				return false;
			}
			return true;
		}

		uint32 Copy(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool) override
		{
			if (!Platform().FileExists(Src) || !PrepareDestination(Dest, Replace, EvenIfReadOnly))
			{
				return COPY_Fail;
			}
			return Platform().CopyFile(Dest, Src) ? COPY_OK : COPY_Fail;
		}

		bool FileExists(const TCHAR* Filename) override { return Platform().FileExists(Filename); }
		bool DirectoryExists(const TCHAR* Directory) override { return Platform().DirectoryExists(Directory); }

		bool MakeDirectory(const TCHAR* Path, bool Tree) override
		{
			return Tree ? Platform().CreateDirectoryTree(Path) : Platform().CreateDirectory(Path);
		}

		bool DeleteDirectory(const TCHAR* Path, bool RequireExists, bool Tree) override
		{
			if (!Platform().DirectoryExists(Path))
			{
				return !RequireExists;
			}
			return Tree ? Platform().DeleteDirectoryRecursively(Path) : Platform().DeleteDirectory(Path);
		}

		FFileStatData GetStatData(const TCHAR* Path) override { return Platform().GetStatData(Path); }

		void FindFiles(TArray<FString>& Result, const TCHAR* Filename, bool bFiles, bool bDirectories) override
		{
			std::u16string Path = Files::ToStd(Filename);
			Files::NormalizeFilename(Path);
			std::u16string Pattern;
			std::u16string Dir;
			if (!Path.empty() && Path.back() == u'/')
			{
				Dir = Path;
				Pattern = u"*";
			}
			else
			{
				Dir = Files::GetPath(Path);
				Pattern = Files::GetCleanFilename(Path);
				if (Dir.empty() && !Path.empty() && Path[0] == u'/')
				{
					Dir = u"/";
				}
			}
			if (Dir.empty())
			{
				Dir = u".";
			}
			Platform().IterateDirectory(*Files::ToFString(Dir), [&](const TCHAR* Name, bool bIsDirectory)
			{
				if ((bIsDirectory && bDirectories) || (!bIsDirectory && bFiles))
				{
					const std::u16string Clean = Files::GetCleanFilename(Name);
					if (MatchesPattern(Clean, Pattern))
					{
						Result.Add(Files::ToFString(Clean));
					}
				}
				return true;
			});
		}

		void FindFilesRecursive(TArray<FString>& Result, const TCHAR* StartDirectory, const TCHAR* Filename, bool bFiles, bool bDirectories, bool bClearFileNames) override
		{
			if (bClearFileNames)
			{
				Result.Empty();
			}
			std::u16string Start = Files::ToStd(StartDirectory);
			Files::NormalizeDirectoryName(Start);
			const std::u16string Pattern = Files::ToStd(Filename);
			// The walk yields paths that begin with Start; keep them as the caller wrote Start.
			Platform().IterateDirectoryRecursively(*Files::ToFString(Start), [&](const TCHAR* Name, bool bIsDirectory)
			{
				if ((bIsDirectory && bDirectories) || (!bIsDirectory && bFiles))
				{
					if (MatchesPattern(Files::GetCleanFilename(Name), Pattern))
					{
						Result.Add(FString(Name));
					}
				}
				return true;
			});
		}

		bool IterateDirectory(const TCHAR* Directory, IPlatformFile::FDirectoryVisitor& Visitor) override { return Platform().IterateDirectory(Directory, Visitor); }
		bool IterateDirectory(const TCHAR* Directory, IPlatformFile::FDirectoryVisitorFunc Visitor) override { return Platform().IterateDirectory(Directory, Visitor); }
		bool IterateDirectoryRecursively(const TCHAR* Directory, IPlatformFile::FDirectoryVisitor& Visitor) override { return Platform().IterateDirectoryRecursively(Directory, Visitor); }
		bool IterateDirectoryRecursively(const TCHAR* Directory, IPlatformFile::FDirectoryVisitorFunc Visitor) override { return Platform().IterateDirectoryRecursively(Directory, Visitor); }

		int64 FileSize(const TCHAR* Filename) override { return Platform().FileSize(Filename); }
		FDateTime GetTimeStamp(const TCHAR* Path) override { return Platform().GetTimeStamp(Path); }

		bool SetTimeStamp(const TCHAR* Path, FDateTime TimeStamp) override
		{
			if (!Platform().FileExists(Path))
			{
				return false;
			}
			Platform().SetTimeStamp(Path, TimeStamp);
			return true;
		}

		FDateTime GetAccessTimeStamp(const TCHAR* Filename) override { return Platform().GetAccessTimeStamp(Filename); }

		bool GetDiskTotalAndFreeSpace(const TCHAR* Path, uint64& Total, uint64& Free) override
		{
			return Platform().GetDiskTotalAndFreeSpace(Path, Total, Free);
		}

		FString ConvertToRelativePath(const TCHAR* Filename) override
		{
			std::u16string Path = Files::ToStd(Filename);
			Files::NormalizeFilename(Path);
			if (Files::IsRelative(Path))
			{
				return Files::ToFString(Path);
			}
			std::u16string Relative = Path;
			if (!Files::MakePathRelativeTo(Relative, Files::ToStd(FPlatformProcess::BaseDir())))
			{
				return Files::ToFString(Path);
			}
			return Files::ToFString(Relative);
		}

		FString ConvertToAbsolutePathForExternalAppForRead(const TCHAR* Filename) override { return Platform().ConvertToAbsolutePathForExternalAppForRead(Filename); }
		FString ConvertToAbsolutePathForExternalAppForWrite(const TCHAR* Filename) override { return Platform().ConvertToAbsolutePathForExternalAppForWrite(Filename); }
		FString GetFilenameOnDisk(const TCHAR* Filename) override { return Platform().GetFilenameOnDisk(Filename); }
	};
}

IFileManager& IFileManager::Get()
{
	// Never destroyed: work of the shared thread pool may still use it while the process ends,
	// before the pool has joined its workers.
	static FFileManagerGeneric* Instance = new FFileManagerGeneric();
	return *Instance;
}

bool IFileManager::MakePrivateDirectory(const TCHAR* Path, bool Tree)
{
	return Files::CreatePrivateDirectory(Files::ToUtf8(Path), Tree);
}

void IFileManager::FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension)
{
	std::u16string Ext = Files::ToStd(FileExtension);
	if (!Ext.empty() && Ext[0] == u'*')
	{
		Ext.erase(0, 1);
	}
	if (!Ext.empty() && Ext[0] != u'.')
	{
		Ext.insert(Ext.begin(), u'.');
	}
	const std::u16string Wildcard = Files::CombinePaths({Files::ToStd(Directory), u"*" + Ext});
	FindFiles(FoundFiles, *Files::ToFString(Wildcard), true, false);
}
