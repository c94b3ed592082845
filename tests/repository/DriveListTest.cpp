/*
 * Checks how mount table text in the /proc mountinfo format becomes MountEntry records, and how
 * those are narrowed to the drives offered to the operator. In the mount points, octal escapes
 * such as \040 are decoded to spaces. Volume labels decode \xNN escapes. The last test calls
 * ListDrives on the real machine, so it checks only order and what must hold on any host.
 */
#include "repository/DriveList.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Thirteen lines, of which "broken line" is dropped, leaving twelve entries. Entry 5 has an
// escaped blank, entry 6 is read-only, and entry 7 has the optional field "master:1" before the
// dash. /data is mounted twice, by entries 7 and 11.
const char *kMountInfo
    = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
      "24 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw\n"
      "25 22 8:2 / /boot/efi rw,relatime shared:3 - vfat /dev/sda2 rw\n"
      "26 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
      "40 26 8:17 / /run/media/anna/USB\\040STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
      "41 22 8:33 / /media/cdrom ro,nosuid shared:41 - iso9660 /dev/sr0 ro\n"
      "42 22 8:49 / /data rw,relatime shared:42 master:1 - xfs /dev/sdc1 rw\n"
      "43 22 0:50 / /mnt/share rw,relatime shared:43 - cifs //server/parts rw\n"
      "44 22 0:51 / /home/anna/.cache rw - tmpfs tmpfs rw\n"
      "45 22 8:65 / /media/locked rw - ext4 /dev/sde1 rw\n"
      "broken line\n"
      "46 22 8:81 / /data rw,relatime - ext4 /dev/sdf1 rw\n";

TEST(DriveListTest, MountInfoIsParsedWithItsEscapes)
{
    const std::vector<MountEntry> mounts = ParseMountInfo(kMountInfo);
    ASSERT_EQ(mounts.size(), 12u);
    EXPECT_EQ(mounts[5].mountPoint, "/run/media/anna/USB STICK");
    EXPECT_EQ(mounts[5].fileSystem, "vfat");
    EXPECT_EQ(mounts[5].source, "/dev/sdb1");
    EXPECT_TRUE(mounts[6].readOnly);
    EXPECT_FALSE(mounts[7].readOnly);
    EXPECT_EQ(mounts[7].source, "/dev/sdc1") << "optional fields before the dash are skipped";
}

// Only three volumes come out. /media/locked is refused by the writable callback, and the
// read-only /media/cdrom is left out too. /data appears once, named by the label of /dev/sdf1. The
// others are named by the last part of their path.
TEST(DriveListTest, OnlyWritableVolumesOfTheOperatorAreOffered)
{
    const auto writable = [](const std::string &point) {
        return point != "/media/locked";
    };
    const auto labels = [](const std::string &device) {
        return device == "/dev/sdf1" ? std::string("Measurements") : std::string();
    };
    const std::vector<Drive> drives = SelectVolumes(ParseMountInfo(kMountInfo), writable, labels);
    std::vector<std::string> points;
    for (const Drive &drive : drives)
        points.push_back(drive.path + "=" + drive.name);
    EXPECT_EQ(points,
              (std::vector<std::string> {"/run/media/anna/USB STICK=USB STICK",
                                         "/data=Measurements", "/mnt/share=share"}));
}

TEST(DriveListTest, LabelsOfTheDeviceFoldersAreDecoded)
{
    EXPECT_EQ(DecodeLabel("USB\\x20STICK"), "USB STICK");
    EXPECT_EQ(DecodeLabel("Daten\\x2fAlt"), "Daten/Alt");
    EXPECT_EQ(DecodeLabel("plain"), "plain");
    // An escape cut short, such as \x2 with one hex digit, is left as it is, not decoded.
    EXPECT_EQ(DecodeLabel("cut\\x2"), "cut\\x2");
}

TEST(DriveListTest, TheMachineListStartsWithRepositoryAndHome)
{
    const std::vector<Drive> drives = ListDrives("/srv/parts");
    ASSERT_GE(drives.size(), 1u);
    EXPECT_EQ(drives[0].kind, Drive::Kind::Repository);
    EXPECT_EQ(drives[0].path, "/srv/parts");
    // The home folder comes second only if there is one and it is not the repository folder
    // itself.
    if (!HomeFolder().empty() && HomeFolder() != "/srv/parts") {
        ASSERT_GE(drives.size(), 2u);
        EXPECT_EQ(drives[1].kind, Drive::Kind::Home);
        EXPECT_EQ(drives[1].path, HomeFolder());
    }
    for (const Drive &drive : drives)
        EXPECT_FALSE(drive.path.empty());
}

} // namespace
} // namespace korvel
