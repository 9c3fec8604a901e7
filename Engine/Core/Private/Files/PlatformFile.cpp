#include "GenericPlatform/GenericPlatformFile.h"
#include "Misc/UnixEpoch.h"
#include "HAL/PlatformFileManager.h"

#include "Files/PathAlgebra.h"
#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files = UE::Files::Private;

namespace
{
	using UE::Core::Private::UnixEpochTicks;

	FDateTime FromUnixTime(int64 Seconds, int64 Nanoseconds)
	{
		return FDateTime(UnixEpochTicks + Seconds * 10000000LL + Nanoseconds / 100);
	}

	class FPosixFileHandle final : public IFileHandle
	{
	public:
		explicit FPosixFileHandle(int InFd) : Fd(InFd) {}
		~FPosixFileHandle() override { ::close(Fd); }

		int64 Tell() override { return int64(::lseek(Fd, 0, SEEK_CUR)); }
		bool Seek(int64 NewPosition) override { return NewPosition >= 0 && ::lseek(Fd, off_t(NewPosition), SEEK_SET) >= 0; }
		bool SeekFromEnd(int64 RelativeToEnd) override { return RelativeToEnd <= 0 && ::lseek(Fd, off_t(RelativeToEnd), SEEK_END) >= 0; }

		bool Read(uint8* Destination, int64 BytesToRead) override
		{
			while (BytesToRead > 0)
			{
				const ssize_t Got = ::read(Fd, Destination, size_t(BytesToRead));
				if (Got < 0 && errno == EINTR)
				{
					continue;
				}
				if (Got <= 0)
				{
					return false;
				}
				Destination += Got;
				BytesToRead -= Got;
			}
			return true;
		}

		bool Write(const uint8* Source, int64 BytesToWrite) override
		{
			while (BytesToWrite > 0)
			{
				const ssize_t Put = ::write(Fd, Source, size_t(BytesToWrite));
				if (Put < 0 && errno == EINTR)
				{
					continue;
				}
				if (Put <= 0)
				{
					return false;
				}
				Source += Put;
				BytesToWrite -= Put;
			}
			return true;
		}

		bool Flush(const bool bFullFlush) override { return !bFullFlush || ::fsync(Fd) == 0; }
		bool Truncate(int64 NewSize) override { return NewSize >= 0 && ::ftruncate(Fd, off_t(NewSize)) == 0; }

		int64 Size() override
		{
			struct stat St;
			return ::fstat(Fd, &St) == 0 ? int64(St.st_size) : -1;
		}

	private:
		int Fd;
	};
}

IFileHandle* UE::Files::Private::OpenRegularFileHandle(const std::string& Path)
{
	const int Fd = OpenRegularFileForRead(Path);
	return Fd < 0 ? nullptr : new FPosixFileHandle(Fd);
}

IFileHandle* UE::Files::Private::OpenRegularFileHandleInside(const std::string& Folder, const std::string& Relative)
{
	const int Fd = OpenRegularFileInside(Folder, Relative);
	return Fd < 0 ? nullptr : new FPosixFileHandle(Fd);
}

namespace
{

	class FPhysicalPlatformFile final : public IPlatformFile
	{
	public:
		bool FileExists(const TCHAR* Filename) override { return Files::FileExists(Files::ToUtf8(Filename)); }
		int64 FileSize(const TCHAR* Filename) override { return Files::FileSize(Files::ToUtf8(Filename)); }
		bool DeleteFile(const TCHAR* Filename) override { return Files::DeleteFile(Files::ToUtf8(Filename)); }
		bool IsReadOnly(const TCHAR* Filename) override { return Files::IsReadOnly(Files::ToUtf8(Filename)); }
		bool MoveFile(const TCHAR* To, const TCHAR* From) override { return Files::MoveFile(Files::ToUtf8(To), Files::ToUtf8(From)); }
		bool SetReadOnly(const TCHAR* Filename, bool bValue) override { return Files::SetReadOnly(Files::ToUtf8(Filename), bValue); }

		FDateTime GetTimeStamp(const TCHAR* Filename) override
		{
			const Files::FPosixStat St = Files::StatPath(Files::ToUtf8(Filename));
			return St.bExists ? FromUnixTime(St.ModifySeconds, St.ModifyNanoseconds) : FDateTime::MinValue();
		}

		void SetTimeStamp(const TCHAR* Filename, FDateTime DateTime) override
		{
			const int64 Ticks = DateTime.GetTicks() - UnixEpochTicks;
			int64 Seconds = Ticks / 10000000LL;
			int64 Rest = Ticks % 10000000LL;
			if (Rest < 0)
			{
				Rest += 10000000LL;
				--Seconds;
			}
			Files::SetModifyTime(Files::ToUtf8(Filename), Seconds, Rest * 100);
		}

		FDateTime GetAccessTimeStamp(const TCHAR* Filename) override
		{
			const Files::FPosixStat St = Files::StatPath(Files::ToUtf8(Filename));
			return St.bExists ? FromUnixTime(St.AccessSeconds, St.AccessNanoseconds) : FDateTime::MinValue();
		}

		FFileStatData GetStatData(const TCHAR* Path) override
		{
			FFileStatData Out;
			const Files::FPosixStat St = Files::StatPath(Files::ToUtf8(Path));
			if (St.bExists)
			{
				Out.CreationTime = FromUnixTime(St.CreateSeconds, 0);
				Out.AccessTime = FromUnixTime(St.AccessSeconds, St.AccessNanoseconds);
				Out.ModificationTime = FromUnixTime(St.ModifySeconds, St.ModifyNanoseconds);
				Out.FileSize = St.Size;
				Out.bIsDirectory = St.bIsDirectory;
				Out.bIsReadOnly = St.bIsReadOnly;
				Out.bIsValid = true;
			}
			return Out;
		}

		IFileHandle* OpenRead(const TCHAR* Filename, bool bAllowWrite) override
		{
			const std::string Path = Files::ToUtf8(Filename);
			if (!Files::FileExists(Path))
			{
				return nullptr;
			}
			const int Fd = ::open(Path.c_str(), (bAllowWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
			return Fd < 0 ? nullptr : new FPosixFileHandle(Fd);
		}

		IFileHandle* OpenWrite(const TCHAR* Filename, bool bAppend, bool bAllowRead) override
		{
			const std::string Path = Files::ToUtf8(Filename);
			const int Flags = (bAllowRead ? O_RDWR : O_WRONLY) | O_CREAT | O_CLOEXEC | (bAppend ? O_APPEND : O_TRUNC);
			const int Fd = ::open(Path.c_str(), Flags, 0644);
			return Fd < 0 ? nullptr : new FPosixFileHandle(Fd);
		}

		bool DirectoryExists(const TCHAR* Directory) override { return Files::DirectoryExists(Files::ToUtf8(Directory)); }
		bool CreateDirectory(const TCHAR* Directory) override { return Files::CreateDirectory(Files::ToUtf8(Directory)); }
		bool DeleteDirectory(const TCHAR* Directory) override { return Files::DeleteDirectory(Files::ToUtf8(Directory)); }
		bool CreateDirectoryTree(const TCHAR* Directory) override { return Files::CreateDirectoryTree(Files::ToUtf8(Directory)); }
		bool DeleteDirectoryRecursively(const TCHAR* Directory) override { return Files::DeleteDirectoryRecursively(Files::ToUtf8(Directory)); }
		bool CopyFile(const TCHAR* To, const TCHAR* From) override { return Files::CopyFile(Files::ToUtf8(To), Files::ToUtf8(From)); }

		bool IterateDirectory(const TCHAR* Directory, FDirectoryVisitor& Visitor) override
		{
			return Files::IterateDirectory(Files::ToUtf8(Directory), [&Visitor](const std::string& Child, bool bIsDir)
			{
				const FString Name = Files::FromUtf8(Child);
				return Visitor.Visit(*Name, bIsDir);
			});
		}

		bool IterateDirectoryStat(const TCHAR* Directory, FDirectoryStatVisitor& Visitor) override
		{
			return Files::IterateDirectory(Files::ToUtf8(Directory), [this, &Visitor](const std::string& Child, bool)
			{
				const FString Name = Files::FromUtf8(Child);
				return Visitor.Visit(*Name, GetStatData(*Name));
			});
		}

		bool IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitor& Visitor) override
		{
			return Files::IterateDirectoryRecursively(Files::ToUtf8(Directory), [&Visitor](const std::string& Child, bool bIsDir)
			{
				const FString Name = Files::FromUtf8(Child);
				return Visitor.Visit(*Name, bIsDir);
			});
		}

		bool GetDiskTotalAndFreeSpace(const TCHAR* Path, uint64& Total, uint64& Free) override
		{
			return Files::GetDiskTotalAndFreeSpace(Files::ToUtf8(Path), Total, Free);
		}
	};

	class FFunctionVisitor final : public IPlatformFile::FDirectoryVisitor
	{
	public:
		explicit FFunctionVisitor(IPlatformFile::FDirectoryVisitorFunc& InFunc) : Func(InFunc) {}
		bool Visit(const TCHAR* Name, bool bIsDirectory) override { return Func(Name, bIsDirectory); }

	private:
		IPlatformFile::FDirectoryVisitorFunc& Func;
	};

	// Whether a clean file name ends with the extension ("txt", ".txt"; empty or "*" for all).
	bool HasExtension(const std::u16string& Name, const std::u16string& Extension)
	{
		std::u16string Ext = Extension;
		if (!Ext.empty() && Ext[0] == u'*')
		{
			Ext.erase(0, 1);
		}
		if (Ext.empty())
		{
			return true;
		}
		if (Ext[0] != u'.')
		{
			Ext.insert(Ext.begin(), u'.');
		}
		return Name.size() >= Ext.size() && Files::EqualsIgnoreCase(std::u16string_view(Name).substr(Name.size() - Ext.size()), Ext);
	}
}

bool IPlatformFile::IterateDirectory(const TCHAR* Directory, FDirectoryVisitorFunc Visitor)
{
	FFunctionVisitor Adapter(Visitor);
	return IterateDirectory(Directory, static_cast<FDirectoryVisitor&>(Adapter));
}

bool IPlatformFile::IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitor& Visitor)
{
	// Generic walk over IterateDirectory, for platform files that do not provide their own.
	class FRecurse final : public FDirectoryVisitor
	{
	public:
		FRecurse(IPlatformFile& InFile, FDirectoryVisitor& InInner) : File(InFile), Inner(InInner) {}
		bool Visit(const TCHAR* Name, bool bIsDirectory) override
		{
			if (!Inner.Visit(Name, bIsDirectory))
			{
				return false;
			}
			return !bIsDirectory || File.IterateDirectory(Name, *this);
		}
		IPlatformFile& File;
		FDirectoryVisitor& Inner;
	};
	FRecurse Recurse(*this, Visitor);
	return IterateDirectory(Directory, Recurse);
}

bool IPlatformFile::IterateDirectoryRecursively(const TCHAR* Directory, FDirectoryVisitorFunc Visitor)
{
	FFunctionVisitor Adapter(Visitor);
	return IterateDirectoryRecursively(Directory, static_cast<FDirectoryVisitor&>(Adapter));
}

void IPlatformFile::FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension)
{
	const std::u16string Ext = Files::ToStd(FileExtension);
	IterateDirectory(Directory, [&FoundFiles, &Ext](const TCHAR* Name, bool bIsDirectory)
	{
		if (!bIsDirectory && HasExtension(Files::GetCleanFilename(Name), Ext))
		{
			FoundFiles.Add(FString(Name));
		}
		return true;
	});
}

void IPlatformFile::FindFilesRecursively(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension)
{
	const std::u16string Ext = Files::ToStd(FileExtension);
	IterateDirectoryRecursively(Directory, [&FoundFiles, &Ext](const TCHAR* Name, bool bIsDirectory)
	{
		if (!bIsDirectory && HasExtension(Files::GetCleanFilename(Name), Ext))
		{
			FoundFiles.Add(FString(Name));
		}
		return true;
	});
}

bool IPlatformFile::CreateDirectoryTree(const TCHAR* Directory)
{
	std::u16string Path = Files::ToStd(Directory);
	Files::NormalizeDirectoryName(Path);
	if (Path.empty())
	{
		return false;
	}
	if (DirectoryExists(Files::ToFString(Path).operator*()))
	{
		return true;
	}
	const std::u16string Parent = Files::GetPath(Path);
	if (!Parent.empty() && Parent != Path && !DirectoryExists(Files::ToFString(Parent).operator*()))
	{
		if (!CreateDirectoryTree(Files::ToFString(Parent).operator*()))
		{
			return false;
		}
	}
	return CreateDirectory(*Files::ToFString(Path));
}

bool IPlatformFile::DeleteDirectoryRecursively(const TCHAR* Directory)
{
	TArray<FString> Entries;
	TArray<bool> IsDir;
	IterateDirectory(Directory, [&Entries, &IsDir](const TCHAR* Name, bool bIsDirectory)
	{
		Entries.Add(FString(Name));
		IsDir.Add(bIsDirectory);
		return true;
	});
	for (int32 I = 0; I < Entries.Num(); ++I)
	{
		if (IsDir[I])
		{
			DeleteDirectoryRecursively(*Entries[I]);
		}
		else
		{
			SetReadOnly(*Entries[I], false);
			DeleteFile(*Entries[I]);
		}
	}
	return DeleteDirectory(Directory);
}

bool IPlatformFile::CopyFile(const TCHAR* To, const TCHAR* From)
{
	IFileHandle* In = OpenRead(From);
	if (!In)
	{
		return false;
	}
	IFileHandle* Out = OpenWrite(To);
	bool bOk = Out != nullptr;
	if (Out)
	{
		uint8 Buffer[65536];
		int64 Left = In->Size();
		while (bOk && Left > 0)
		{
			const int64 Chunk = Left < int64(sizeof(Buffer)) ? Left : int64(sizeof(Buffer));
			bOk = In->Read(Buffer, Chunk) && Out->Write(Buffer, Chunk);
			Left -= Chunk;
		}
		delete Out;
	}
	delete In;
	return bOk;
}

bool IPlatformFile::CopyDirectoryTree(const TCHAR* DestinationDirectory, const TCHAR* Source, bool bOverwriteAllExisting)
{
	std::u16string Dest = Files::ToStd(DestinationDirectory);
	std::u16string Src = Files::ToStd(Source);
	Files::NormalizeDirectoryName(Dest);
	Files::NormalizeDirectoryName(Src);
	if (!DirectoryExists(*Files::ToFString(Src)) || !CreateDirectoryTree(*Files::ToFString(Dest)))
	{
		return false;
	}
	bool bOk = true;
	IterateDirectoryRecursively(*Files::ToFString(Src), [&](const TCHAR* Name, bool bIsDirectory)
	{
		const std::u16string Relative = std::u16string(Name).substr(Src.size());
		const FString Target = Files::ToFString(Files::CombinePaths({Dest, Relative}));
		if (bIsDirectory)
		{
			bOk = CreateDirectoryTree(*Target) && bOk;
		}
		else if (bOverwriteAllExisting || !FileExists(*Target))
		{
			bOk = CopyFile(*Target, Name) && bOk;
		}
		return true;
	});
	return bOk;
}

bool IPlatformFile::GetDiskTotalAndFreeSpace(const TCHAR* Path, uint64& TotalNumberOfBytes, uint64& NumberOfFreeBytes)
{
	return Files::GetDiskTotalAndFreeSpace(Files::ToUtf8(Path), TotalNumberOfBytes, NumberOfFreeBytes);
}

FString IPlatformFile::ConvertToAbsolutePathForExternalAppForRead(const TCHAR* Filename)
{
	const std::u16string Base = Files::Utf8ToUtf16(Files::GetCurrentDirectory());
	return Files::ToFString(Files::ConvertRelativePathToFull(Base, Files::ToStd(Filename)));
}

FString IPlatformFile::ConvertToAbsolutePathForExternalAppForWrite(const TCHAR* Filename)
{
	return ConvertToAbsolutePathForExternalAppForRead(Filename);
}

FPlatformFileManager& FPlatformFileManager::Get()
{
	static FPlatformFileManager Instance;
	return Instance;
}

IPlatformFile& FPlatformFileManager::GetPlatformFile()
{
	// Never destroyed, for the same reason as the file manager: pool work may outlast static teardown.
	static FPhysicalPlatformFile* Physical = new FPhysicalPlatformFile();
	return TopmostPlatformFile ? *TopmostPlatformFile : static_cast<IPlatformFile&>(*Physical);
}

void FPlatformFileManager::SetPlatformFile(IPlatformFile* NewTopmostPlatformFile)
{
	TopmostPlatformFile = NewTopmostPlatformFile;
}
