#include "transmit/vsg/download.hpp"

#include <sys/resource.h>

#include <fstream>
#include <numeric>

#include "tests/harness/scratch_directory.hpp"
#include "tests/transmit/transmit_rig.hpp"

namespace vexo::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Words = std::vector<std::uint32_t>;

// Every sample is different, and none is zero.
Words Waveform(std::size_t samples, std::uint32_t first = 0x10001) {
    Words words(samples);
    std::iota(words.begin(), words.end(), first);
    return words;
}

std::string AsText(const Words& words) {
    return {reinterpret_cast<const char*>(words.data()), 4 * words.size()};
}

// With a chunk before the data that is longer than a transfer.
std::string WavHead(std::uint32_t data_bytes) {
    return "RIFF....WAVEfmt " + AsText({16, 0x20001, 48000, 192000, 0x100004}) + "LIST" + AsText({20000}) +
           std::string(20000, 'd') + "data" + AsText({data_bytes});
}

class DownloadTest : public LinkTest {
protected:
    void Configure(bool framed, double sample_width, std::uint32_t address) {
        VSG_Profile profile;
        VSG_PrivateParam params;
        VSG_ProfileDeInit(rig_.Handle(), &profile);
        VSG_PrivateParamDeInit(rig_.Handle(), &params);
        params.Framing = framed;
        profile.SampleWidth = sample_width;
        VSG_UpdatePrivateParam(rig_.Handle(), &params);
        ASSERT_EQ(VSG_Configuration(rig_.Handle(), &profile, &profile), RC_Ok);
        ASSERT_EQ(VSG_Download_SetStartAddress(rig_.Handle(), address, 0), RC_Ok);
        rig_.Log().Clear();
    }

    std::string WriteWav(const std::string& name, const Words& samples) {
        return folder_.Write(name, WavHead(static_cast<std::uint32_t>(4 * samples.size())) + AsText(samples));
    }

    Words Memory(std::uint32_t first, std::uint32_t last) {
        return rig_.Instrument().InspectTransmitter().Memory(first, last - first + 1);
    }

    // The data of the frames that fill a stretch of the memory.
    Words Unframed(std::uint32_t first, std::uint32_t last, std::size_t slot) {
        const Words memory = Memory(first, last);
        Words data;
        for (std::size_t at = 0; at < memory.size();) {
            EXPECT_EQ(memory[at], 0xEB90EB90);
            const std::size_t begin = at + (4 + memory.at(at + slot)) * slot;
            const std::size_t end = begin + memory.at(at + 2 * slot) * slot;
            at = end + (memory.at(at + 3 * slot) + 1) * slot;
            EXPECT_EQ(memory.at(at - slot), 0x81378137);
            data.insert(data.end(), &memory.at(begin), &memory.at(end));
        }
        return data;
    }

    TransmitRig rig_{GetParam(), kZeroIfModel};
    ScratchDirectory folder_;
    VSG_DownloadRecord record_{};
    std::uint32_t start_ = 0;
    std::uint32_t end_ = 0;
};

TEST_P(DownloadTest, ArraysLandOneBehindTheOther) {
    Configure(false, 8, 1000);
    const std::int16_t i[] = {1, -2, 3};
    const std::int16_t q[] = {4, 5, -6};
    ASSERT_EQ(VSG_Download_IQData(rig_.Handle(), i, q, 3, &start_, &end_), RC_Ok);
    EXPECT_EQ(end_, 1002U);
    ASSERT_EQ(VSG_Download_IQData_Interleave(rig_.Handle(), Waveform(2, 8).data(), 4, &start_, &end_), RC_Ok);
    EXPECT_EQ(start_, 1000U);
    EXPECT_THAT(Memory(start_, end_), ElementsAre(0x00040001, 0x0005FFFE, 0xFFFA0003, 8, 9));

    EXPECT_EQ(SIG_SendIQStream(rig_.Handle(), i, -1), RC_NotSupported);
    EXPECT_EQ(VSG_Download_IQData(rig_.Handle(), i, q, 1U << 29, &start_, &end_), RC_NotSupported);
    EXPECT_THAT(rig_.SampleTransfers(), SizeIs(2));
}

TEST_P(DownloadTest, AFramedArrayHasTheSizesSetSinceTheConfiguration) {
    const Words samples = Waveform(100);
    Configure(true, 16, 0);
    std::uint32_t header = 10;
    std::uint32_t tail = 20000;
    ASSERT_EQ(VSG_UpdateHeaderTailSize(rig_.Handle(), &header, &tail), RC_Ok);
    EXPECT_EQ(std::pair(header, tail), std::pair(20U, 16392U));
    header = 48;
    SIG_UpdateHeaderTailSize(rig_.Handle(), &header, &tail);
    ASSERT_EQ(VSG_Download_IQData_Interleave(rig_.Handle(), samples.data(), 200, &start_, &end_), RC_Ok);
    EXPECT_EQ(end_, (48 + 400 + 16392) / 4 - 1U);
    EXPECT_EQ(Unframed(start_, end_, 2), samples);

    Configure(true, 16, 0);
    ASSERT_EQ(SIG_SendIQStream(rig_.Handle(), samples.data(), 400), RC_Ok);
    EXPECT_THAT(rig_.SampleTransfers(), ElementsAre(SizeIs(256 + 400 + 256)));
}

TEST_P(DownloadTest, ASeriesOfFilesLandsWhereItsRecordsSay) {
    constexpr std::uint32_t kStart = (1U << 30) - 8192;
    Configure(false, 8, kStart);
    std::array<Words, 2> samples{Waveform(5000), Waveform(4096, 0x70000)};
    char names[2][VEXO_WAVEFORM_NAME_BYTES]{};
    WriteWav("a.wav", samples[0]).copy(names[0], sizeof names[0]);
    WriteWav("b.wav", samples[1]).copy(names[1], sizeof names[1]);

    VSG_DownloadRecord records[2];
    ASSERT_EQ(VSG_Download_IQFiles(rig_.Handle(), names[0], records, 2), RC_Ok);
    EXPECT_THAT(rig_.SampleTransfers(), ElementsAre(SizeIs(16384), SizeIs(16384), SizeIs(16384)));
    constexpr std::uint32_t kFmt = 0x20746D66;
    EXPECT_THAT(records[0],
                testing::FieldsAre(20000, 5000, kStart, kStart + 8191, kStart + 8192, 8192, 0, kFmt, 48000));
    EXPECT_THAT(records[1], testing::FieldsAre(16384, 4096, kStart + 8192, kStart + 12287, kStart + 12288,
                                               4096, 1, kFmt, 48000));
    samples[0].resize(8192);
    for (const int file : {0, 1}) {
        EXPECT_EQ(Memory(records[file].StartAddress, records[file].EndAddress), samples[file]);
    }
}

TEST_P(DownloadTest, AFramedFileIsSharedOutOverWholeTransfers) {
    for (const auto& [sample_width, slot] : {std::pair{8.0, 4U}, {16.0, 2U}, {32.0, 1U}}) {
        for (const std::size_t length : {4U, 4096 - 7 * slot, 8192U}) {
            Configure(true, sample_width, 64);
            const Words samples = Waveform(length);
            ASSERT_EQ(VSG_Download_IQFile(rig_.Handle(), WriteWav("a.wav", samples).c_str(), &record_),
                      RC_Ok);
            EXPECT_THAT(rig_.SampleTransfers(),
                        testing::AllOf(SizeIs(length == 8192 ? 3 : 1), Each(SizeIs(16384))));
            EXPECT_EQ(Unframed(record_.StartAddress, record_.EndAddress, slot), samples)
                << slot << ' ' << length;
        }
    }
    // The counts of the last download: headers of 2732 bytes, and 8192 samples in three.
    EXPECT_THAT(Memory(64 + 1, 64 + 3), ElementsAre(679, 2731, 681));
    EXPECT_THAT(Memory(64 + 8192 + 1, 64 + 8192 + 3), ElementsAre(679, 2730, 682));
}

TEST_P(DownloadTest, AFramedFileOfLessThanOneSlotComesToAnEnd) {
    Configure(true, 8, 0);
    for (const std::size_t length : {0, 1}) {
        EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), WriteWav("a.wav", Waveform(length)).c_str(), &record_),
                  RC_Ok);
        EXPECT_THAT(rig_.SampleTransfers(), SizeIs(length));
    }
}

TEST_P(DownloadTest, AnUnusableFileSendsNothing) {
    Configure(false, 8, 0);
    const std::string whole = WavHead(40000) + AsText(Waveform(10000));
    for (const std::size_t length : {std::size_t{0}, std::size_t{40}, std::size_t{20044}, whole.size() - 1}) {
        const auto path = folder_.Write("cut.wav", whole.substr(0, length));
        EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), path.c_str(), &record_), RC_Failed) << length;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), "no such.wav", &record_), RC_Failed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no such.wav can't open audio file\n");
    EXPECT_THAT(rig_.Log().Transfers(), IsEmpty());
}

// What this thread has read from files and sockets so far, as the kernel counts it.
std::uint64_t BytesReadByThisThread() {
    std::ifstream counts("/proc/thread-self/io");
    std::string name;
    std::uint64_t bytes = 0;
    while (counts >> name >> bytes) {
        if (name == "rchar:") return bytes;
    }
    ADD_FAILURE() << "no count of bytes read";
    return 0;
}

// Refused at once is refused unread: the first file before any of it is read, as its size alone rules it out,
// and the second once the chunk heads up to the limit have been read. Each of those comes after a seek, which
// costs the stream a refill of its buffer, and still they come to a sliver of the file.
TEST_P(DownloadTest, AFileThatNoWavFileCanBeIsRefusedAtOnce) {
    Configure(false, 8, 0);
    const VSG_DownloadRecord untouched{.DataBytes = 7};
    constexpr std::uintmax_t kGiB = 1 << 30;
    // The first is larger than a data chunk can say, the second nothing but empty chunks before any data.
    const struct {
        std::string path;
        std::uint64_t most_bytes_read;
    } files[] = {
        {folder_.WriteSparse("huge.wav", WavHead(40000), 5 * kGiB), 1 << 10},  // reading the count itself
        {folder_.WriteSparse("empty.wav", "", 2 * kGiB), 2 * kGiB / 32},
    };
    for (const auto& [path, most_bytes_read] : files) {
        record_ = untouched;
        testing::internal::CaptureStderr();
        const std::uint64_t read_before = BytesReadByThisThread();
        EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), path.c_str(), &record_), RC_Failed) << path;
        EXPECT_LT(BytesReadByThisThread() - read_before, most_bytes_read) << path;
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(path)) << path;
        EXPECT_EQ(record_.DataBytes, 7U) << path;
    }
    EXPECT_THAT(rig_.Log().Transfers(), IsEmpty());
}

// The chunks before the data, here a list of text, may take any room: they are passed over unread. There may
// be 4096 of them, and one more and the file is refused unsent.
TEST_P(DownloadTest, ChunksBeforeTheDataMayBeOfAnySizeButNotEndlesslyMany) {
    const Words samples = Waveform(4096);
    const auto write = [&](std::uint32_t list_bytes, int empty_chunks) {
        std::string empty;
        for (int chunk = 0; chunk < empty_chunks; ++chunk) empty += "fact" + AsText({0});
        return folder_.Write("listed.wav", "RIFF....WAVEfmt " +
                                               AsText({16, 0x20001, 48000, 192000, 0x100004}) + "LIST" +
                                               AsText({list_bytes}) + std::string(list_bytes, 't') + empty +
                                               "data" + AsText({4 * 4096}) + AsText(samples));
    };
    for (const auto& [list_bytes, empty_chunks] : {std::pair{3U << 20, 0}, std::pair{16U, 4095}}) {
        Configure(false, 8, 0);
        ASSERT_EQ(VSG_Download_IQFile(rig_.Handle(), write(list_bytes, empty_chunks).c_str(), &record_),
                  RC_Ok)
            << list_bytes;
        EXPECT_EQ(record_.DataBytes, 4U * 4096);
        EXPECT_EQ(Memory(0, 4095), samples);
    }

    Configure(false, 8, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), write(16, 4096).c_str(), &record_), RC_Failed);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("listed.wav"));
    EXPECT_THAT(rig_.Log().Transfers(), IsEmpty());
}

// A list of text of nearly 4 GiB before the samples, in a hole of the file: it is sought past, and only the
// bytes around it are read. A list that says it runs a byte past the end of the file is refused.
TEST_P(DownloadTest, AChunkBeforeTheDataIsSoughtPastUnread) {
    constexpr std::uint32_t kListBytes = 0xFFFF0000;
    const Words samples = Waveform(4096);
    const std::string head = "RIFF....WAVEfmt " + AsText({16, 0x20001, 48000, 192000, 0x100004}) + "LIST";
    const auto write = [&](std::uint32_t list_bytes) {
        const std::filesystem::path path = folder_.WriteSparse("listed.wav", head + AsText({list_bytes}),
                                                               head.size() + 4 + std::uintmax_t{kListBytes});
        std::ofstream(path, std::ios::binary | std::ios::app)
            << "data" + AsText({4 * 4096}) + AsText(samples);
        return path.string();
    };

    Configure(false, 8, 0);
    const std::string path = write(kListBytes);
    const std::uint64_t read_before = BytesReadByThisThread();
    ASSERT_EQ(VSG_Download_IQFile(rig_.Handle(), path.c_str(), &record_), RC_Ok);
    EXPECT_LT(BytesReadByThisThread() - read_before, 1U << 20);
    EXPECT_EQ(record_.DataBytes, 4U * 4096);
    EXPECT_EQ(Memory(0, 4095), samples);

    Configure(false, 8, 0);
    testing::internal::CaptureStderr();
    const std::uint32_t past_the_end = kListBytes + 8 + 4 * 4096 + 1;
    EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), write(past_the_end).c_str(), &record_), RC_Failed);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("listed.wav"));
    EXPECT_THAT(rig_.Log().Transfers(), IsEmpty());
}

// The largest file that a WAV file can be: the RIFF header's 32-bit size counts all but its first 8 bytes.
// Here a short data chunk is followed by a chunk that takes no room, as a list of text may follow the
// samples. One byte more is no such file.
TEST_P(DownloadTest, AFileAsLargeAsAWavFileCanBeIsTaken) {
    constexpr std::uintmax_t kLargestBytes = 8 + std::uintmax_t{UINT32_MAX};
    const Words samples = Waveform(4096);
    const std::string head = WavHead(4 * 4096) + AsText(samples);
    const std::string taken = folder_.WriteSparse("taken.wav", head, kLargestBytes);
    const std::string larger = folder_.WriteSparse("larger.wav", head, kLargestBytes + 1);

    Configure(false, 8, 0);
    ASSERT_EQ(VSG_Download_IQFile(rig_.Handle(), taken.c_str(), &record_), RC_Ok);
    EXPECT_EQ(record_.DataBytes, 4U * 4096);
    EXPECT_EQ(Memory(0, 4095), samples);

    Configure(false, 8, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), larger.c_str(), &record_), RC_Failed);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("larger.wav"));
    EXPECT_THAT(rig_.Log().Transfers(), IsEmpty());
}

TEST_P(DownloadTest, TheFirstFailedTransferEndsADownloadAndStillCounts) {
    Configure(false, 8, 0);
    const std::string path = WriteWav("a.wav", Waveform(4 * 4096));
    rig_.Faults().AtTransfer(1, sim::Fault::kFail);
    EXPECT_EQ(VSG_Download_IQFile(rig_.Handle(), path.c_str(), &record_), RC_BusTransferFailed);
    EXPECT_THAT(rig_.SampleTransfers(), SizeIs(2));
    EXPECT_EQ(record_.NextAddress, 8192U);
}

VEXO_TEST_ON_USB(DownloadTest);

TEST(Download, EthernetCarriesNoSamples) {
    TransmitRig rig(Link::kEthernet, kWidebandModel);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    EXPECT_EQ(VSG_Download_IQData_Interleave(rig.Handle(), Waveform(8).data(), 16, &start, &end),
              RC_NotSupported);
    EXPECT_EQ(end, 7U);
}

TEST(Download, AFileOfAnySizeTakesLittleMemory) {
    constexpr std::uint32_t kDataBytes = 256 << 20;
    const ScratchDirectory folder;
    const auto path = folder.Write("large.wav", WavHead(kDataBytes));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + kDataBytes);
    Bus bus;
    SigState source;
    ASSERT_EQ(Bus_Open(bus, {.BusKind = BusKind_Virtual}, 0), RC_Ok);

    const auto peak_kb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before_kb = peak_kb();
    VSG_DownloadRecord record{};
    ASSERT_EQ(vexo::VSG_Download_IQFile(bus, source, 0, path, record), RC_Ok);
    EXPECT_EQ(record.Length, kDataBytes / 4);
    EXPECT_LT(peak_kb() - before_kb, 16 << 10);
}

}  // namespace
}  // namespace vexo::test
